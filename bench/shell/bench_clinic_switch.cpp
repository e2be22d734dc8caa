// From choosing another clinic in the clinic picker opened above the shell
// to that clinic's shell painted: the whole client as start-up composes it,
// signed in at the local test service as its three-clinic doctor, going
// round the three clinics. The picker holds its confirming state for its
// minimum time before it lets go; the aim is the client's wait beyond that
// hold, from the picker letting go to the new shell painted, and the whole
// wait from the choice is printed beside it. Offscreen unless
// QT_QPA_PLATFORM says otherwise.
#include "bench_support/client_session.h"
#include "bench_support/figures.h"

#include "app/app_router.h"
#include "app/shell_composition.h"
#include "features/account/presentation/entry/account_bloc.h"
#include "features/account/presentation/entry/clinic_selection.h"
#include "features/account/presentation/widgets/clinic_views.h"
#include "features/account/presentation/pages/clinic_picker_page.h"

#include "core/services/clinic_preferences_service.h"

#include "demo_accounts.h"

#include <QTest>

#include <cstdio>

namespace {

using namespace std::chrono_literals;
using namespace orv;

constexpr int kRuns = 12;
constexpr double kAimMs = 200;
constexpr auto kPatience = 60s;

ClinicPickerPage* shownPicker(QWidget& window)
{
    for (auto* page : window.findChildren<ClinicPickerPage*>())
        if (page->isVisible() && !page->clinics().isEmpty())
            return page;
    return nullptr;
}

// Chooses the clinic after the one now stored, as a click on its row and on
// the picker's button do.
bool chooseNext(ClinicPickerPage& picker, std::optional<qint64> current)
{
    const QList<Clinic> clinics = picker.clinics();
    qsizetype at = 0;
    for (qsizetype i = 0; i < clinics.size(); ++i)
        if (current && clinics[i].id == *current)
            at = (i + 1) % clinics.size();
    QWidget* row = picker.rowFor(clinics[at].id);
    if (!row)
        return false;
    QTest::mouseClick(row, Qt::LeftButton);
    picker.confirm();
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    bench::useBenchPlatform();
    QApplication app(argc, argv);
    bench::DemoServiceThread service(QString::fromLatin1(fake::kDemoThreeClinicsPhone));
    const auto ready = bench::startService(service, "bench_clinic_switch");
    if (!ready)
        return 1;
    std::printf("bench_clinic_switch: another clinic chosen to its shell painted, aim \u2264 %.0f ms after the "
                "picker's %lld ms minimum confirm\n",
                kAimMs, static_cast<long long>(ClinicPickerPage::kMinimumConfirm.count()));
    int code = 0;
    {
        bench::ClientSession client(*ready);
        QWidget& window = client.window();
        auto prefs = serviceLocator().get<ClinicPreferencesService>();
        // The account has three clinics and none is stored: the picker first.
        if (!bench::spinUntil([&] { return shownPicker(window) != nullptr; }, kPatience)
            || !bench::actOk([&] { return chooseNext(*shownPicker(window), std::nullopt); })
            || !bench::spinUntil([&] { return bench::shownShell(window) != nullptr; }, kPatience)) {
            std::fprintf(stderr, "bench_clinic_switch: no first shell (at %s)\n",
                         qPrintable(client.router().location()));
            return 1;
        }
        QPointer<QWidget> oldShell;
        bench::FrameWatch shell([&](QWidget& painted) {
            QWidget* shown = bench::shownShell(window);
            return shown && shown != oldShell && (shown == &painted || shown->isAncestorOf(&painted));
        });
        qint64 letGo = 0;
        QObject::connect(&client.router(), &AppRouter::locationChanged, &client.router(), [&](const QString& at) {
            if (at == QStringLiteral("/"))
                letGo = bench::steadyNowNs();
        });
        bench::Figures afterHold, whole;
        for (int run = 0; run <= kRuns && code == 0; ++run) {
            bench::settle(600ms);
            bench::act([] { openClinicSwitch(*serviceLocator().get<AccountBloc>(), pushAboveShell); });
            ClinicPickerPage* picker = nullptr;
            if (!bench::spinUntil([&] { return (picker = shownPicker(window)) != nullptr; }, kPatience)) {
                std::fprintf(stderr, "bench_clinic_switch: the picker did not open\n");
                code = 1;
                break;
            }
            bench::settle(400ms);
            oldShell = bench::shownShell(window);
            letGo = 0;
            shell.arm();
            const qint64 chosen = bench::steadyNowNs();
            if (!bench::actOk([&] { return chooseNext(*picker, prefs->getClinicId()); })
                || !bench::spinUntil([&] { return shell.painted() && letGo != 0; }, kPatience)) {
                std::fprintf(stderr, "bench_clinic_switch: no new shell painted (at %s)\n",
                             qPrintable(client.router().location()));
                code = 1;
                break;
            }
            if (run > 0) {
                afterHold.ms.push_back(double(shell.paintedNs() - letGo) / 1e6);
                whole.ms.push_back(double(shell.paintedNs() - chosen) / 1e6);
            }
        }
        if (code == 0)
            std::printf("bench_clinic_switch: after the picker let go median %.1f ms, worst %.1f ms; from the choice "
                        "median %.1f ms over %d runs (aim \u2264 %.0f ms)\n",
                        afterHold.median(), afterHold.worst(), whole.median(), kRuns, kAimMs);
    }
    return code;
}
