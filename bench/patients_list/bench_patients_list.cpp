// The Patients tab offscreen over its real state holder, with list answers
// handed over at once: 25 pages of 20 rows applied one after another (the
// answer to the frame painted after its posted layout), every scroll
// step repainted while reading on to each next page and then through the
// whole 500-row list, and a keystroke in search mode to the painted spinner.
#include "features/patients/patient_fakes.h"

#include "bench_support/figures.h"

#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/patients/presentation/state/patients_bloc.h"
#include "features/patients/presentation/widgets/patients_search_bar.h"
#include "features/patients/presentation/widgets/patients_search_body.h"
#include "features/patients/presentation/pages/patients_tab_page.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>

namespace {

using namespace orv;

constexpr int kPages = 25;
constexpr int kPageSize = 20;
constexpr int kScrollStep = 40;

PatientsPage pageAt(int page)
{
    PatientsPage out{kPages * kPageSize, page, kPageSize, {}};
    for (int i = 0; i < kPageSize; ++i) {
        const int n = (page - 1) * kPageSize + i + 1;
        PatientProfile p;
        p.id = n;
        p.fullName = n % 2 ? QStringLiteral("Sara Ali Hassan %1").arg(n) : QStringLiteral("زينب كاظم جواد %1").arg(n);
        p.phone = QStringLiteral("+96477%1").arg(10000000 + n, 8, 10, QLatin1Char('0'));
        p.gender = n % 3 == 0 ? QStringLiteral("male") : QStringLiteral("female");
        if (n % 5)
            p.age = 18 + n % 60;
        if (n % 2)
            p.lastVisitAt = QDateTime(QDate(2026, 6, 1).addDays(-n), QTime(10, 0));
        out.results << p;
    }
    return out;
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

int run()
{
    auto repo = std::make_shared<test::HeldPatientRepository>();
    PatientsPageDeps deps;
    deps.bloc = [repo] {
        return std::make_shared<PatientsBloc>(std::make_shared<GetPatientsUseCase>(repo),
                                              std::make_shared<SearchPatientProfilesUseCase>(repo),
                                              QtTimerSource::instance());
    };
    deps.capabilities = [] { return ClinicCapabilities({QStringLiteral("patient.read_profile")}, true); };
    deps.clock = std::shared_ptr<const Clock>(&SystemClock::instance(), [](const Clock*) {});
    deps.timers = &QtTimerSource::instance();
    QWidget window;
    window.setLocale(QLocale(QLocale::English));
    auto* page = new PatientsTabPage(false, std::move(deps), &window);
    window.resize(1100, 800);
    page->resize(1100, 800);
    window.show();
    QApplication::processEvents();

    // Each page is applied where a reader stands when it is asked for, near
    // the end of the list; the reader then scrolls on until the page asks
    // for the next one itself. Then the whole list is scrolled once more.
    bench::Figures apply;
    bench::Figures scroll;
    const auto scrollTo = [&](int y) {
        QElapsedTimer t;
        t.start();
        page->listScroll()->verticalScrollBar()->setValue(y);
        window.repaint();
        scroll.ms.push_back(msSince(t));
    };
    for (int n = 1; n <= kPages; ++n) {
        if (repo->pages.waiting() != 1) {
            std::fprintf(stderr, "bench_patients_list: page %d was not asked for\n", n);
            return 1;
        }
        QElapsedTimer t;
        t.start();
        repo->pages.complete(pageAt(n));
        // Applying it ends with the layout it posts and the frame that paints
        // what changed, as the event loop runs them.
        QApplication::processEvents();
        apply.ms.push_back(msSince(t));
        QScrollBar* bar = page->listScroll()->verticalScrollBar();
        while (repo->pages.waiting() == 0 && bar->value() < bar->maximum())
            scrollTo(std::min(bar->value() + kScrollStep, bar->maximum()));
    }
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const PatientsLoaded* loaded = page->bloc().state().loaded();
    if (!loaded || loaded->patients.size() != kPages * kPageSize) {
        std::fprintf(stderr, "bench_patients_list: not all %d rows listed\n", kPages * kPageSize);
        return 1;
    }
    QScrollBar* bar = page->listScroll()->verticalScrollBar();
    for (int y = 0; y <= bar->maximum(); y += kScrollStep)
        scrollTo(y);

    QTest::mouseClick(page->searchBar()->field(), Qt::LeftButton);
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    QTest::keyClick(page->searchBar()->field(), Qt::Key_S);
    window.repaint();
    const double spinner = msSince(t);
    if (page->searchBody()->view() != PatientsSearchBody::View::spinner) {
        std::fprintf(stderr, "bench_patients_list: no spinner after a keystroke\n");
        return 1;
    }

    const double worstApply = apply.worst();
    std::printf("bench_patients_list: %d pages of %d applied, %.2f ms median, %.2f ms worst (aim <= 16 and 50); "
                "%zu scroll frames over %d rows, longest %.2f ms (aim <= 16); keystroke to spinner %.2f ms "
                "(aim within one frame, 16)\n",
                kPages, kPageSize, apply.median(), worstApply, scroll.ms.size(), kPages * kPageSize, scroll.worst(),
                spinner);
    page->bloc().close();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Motion::setEnabled(false);
    AppTheme::apply(AppTheme::of(false, QLocale::c()), qApp);
    return run();
}
