// 200 keystrokes into the notes of one card of a prescription editor holding
// thirty lines, under the offscreen platform. For each: the key event handled
// and one pass of the event loop, which lays out and paints the editor. The
// run fails when typing rebuilds a card or a keystroke paints nothing.
#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/prescribing/presentation/widgets/prescription_tab.h"
#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "core/analytics/analytics_service.h"
#include "core/theme/app_theme.h"
#include "core/time/random_source.h"
#include "support/virtual_time.h"
#include "bench_support/figures.h"
#include "bench_support/widget_input.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using namespace orv;
using bench::key;
using bench::PaintCounter;

constexpr int kLines = 30;
constexpr int kKeystrokes = 200;
// Both aims are in milliseconds and are only printed. The run fails on a missing paint or a
// rebuilt card, not on a slow keystroke.
constexpr double kAimMedianMs = 16;
constexpr double kAimWorstMs = 30;

// Nothing reaches a service: the run types only.
class NoPrescriptions final : public PrescriptionRepository {
public:
    // Reading succeeds with an empty list, while the writes below fail, so a write that got here
    // would never look like a stored prescription.
    QCoro::Task<Result<QList<Prescription>>> fetchForPatient(qint64) override { co_return QList<Prescription>{}; }
    QCoro::Task<Result<Prescription>> create(QList<PrescriptionLineItem>, qint64, qint64, QString) override
    {
        co_return fail(Failure::unexpected());
    }
    QCoro::Task<Result<Prescription>> update(QList<PrescriptionLineItem>, qint64, qint64, qint64) override
    {
        co_return fail(Failure::unexpected());
    }
    QCoro::Task<Result<Prescription>> sign(qint64, qint64, qint64, QString) override { co_return fail(Failure::unexpected()); }
    QCoro::Task<Result<Prescription>> revoke(qint64, qint64, qint64) override { co_return fail(Failure::unexpected()); }
    QCoro::Task<Result<void>> send(qint64, qint64, qint64) override { co_return fail(Failure::unexpected()); }
};

class NoMedicines final : public MedicineRepository {
public:
    // Both answers are successes with nothing in them, given without waiting, so neither a search
    // nor an interaction check has results to show.
    QCoro::Task<Result<QList<Medicine>>> searchMedicines(QString) override { co_return QList<Medicine>{}; }
    QCoro::Task<Result<QList<DrugInteraction>>> checkInteractions(QList<qint64>) override
    {
        co_return QList<DrugInteraction>{};
    }
};

class NoAnalytics final : public AnalyticsService {
public:
    // Each of these coroutines finishes at once, so analytics adds no real work to a keystroke's
    // time.
    QCoro::Task<> capture(QString, Json) override { co_return; }
    QCoro::Task<> identify(QString, Json) override { co_return; }
    QCoro::Task<> group(QString, QString) override { co_return; }
    QCoro::Task<> reset() override { co_return; }
};

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform on construction. A value already set
    // by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Applied before any widget exists, so that restyling does not fall into the timed keystrokes.
    AppTheme::apply(AppTheme::of(false, QLocale(QLocale::English)), qApp);

    // One virtual time object serves the bloc, the search and the editor, both as clock and as
    // timers. The keystroke loop never advances it.
    auto time = std::make_shared<test::VirtualTime>();
    auto rx = std::make_shared<NoPrescriptions>();
    auto medicines = std::make_shared<NoMedicines>();
    auto bloc = std::make_shared<PrescriptionBloc>(
        std::make_shared<CreatePrescriptionUseCase>(rx), std::make_shared<UpdatePrescriptionUseCase>(rx),
        std::make_shared<SignPrescriptionUseCase>(rx), std::make_shared<RevokePrescriptionUseCase>(rx),
        std::make_shared<SendPrescriptionUseCase>(rx), std::make_shared<GetPatientPrescriptionsUseCase>(rx),
        std::make_shared<CheckDrugInteractionsUseCase>(medicines), std::make_shared<NoAnalytics>(), *time, *time,
        SecureRandom::instance());
    QList<PrescriptionDrug> drugs;
    // Ids run from 1 to 30 and each name carries its number, so no two cards hold the same drug.
    for (int i = 0; i < kLines; ++i)
        drugs.append({.id = i + 1, .name = QStringLiteral("Drug %1 500 mg").arg(i + 1), .drugId = i + 1,
                      .dose = QStringLiteral("1 tablet"), .duration = QStringLiteral("7 days"),
                      .notes = QStringLiteral("بعد الأكل")});
    PrescriptionTabServices services;
    services.prescriptions = bloc;
    // The factory captures shared pointers by value, so the repository and the time object stay
    // alive as long as the factory does. Each call makes a new cubit.
    services.search = {[medicines, time] {
                           return std::make_shared<MedicineSearchCubit>(std::make_shared<SearchMedicinesUseCase>(medicines),
                                                                        *time);
                       },
                       time};
    services.clock = time;
    services.timers = time;

    QWidget window;
    window.resize(1180, 860);
    auto* editor = new EditablePrescription(drugs, services, &window);
    (new QVBoxLayout(&window))->addWidget(editor);
    window.show();
    // Keyboard focus takes effect only in the active window, so this has to come before setFocus()
    // below.
    QApplication::setActiveWindow(&window);
    // Handles the first layout and paint here, so that the first keystroke is not charged for
    // them.
    QApplication::processEvents();

    // Keeps the card pointers for comparison after typing. A card that was replaced, added,
    // removed or moved makes the lists differ.
    const QList<EditableDrugCard*> before = editor->column()->cards();
    // Types into the third card, so kLines must stay at 3 or more.
    QLineEdit* notes = before[2]->notesInput()->input();
    notes->setFocus();
    QApplication::processEvents();

    bench::Figures keystrokes;
    PaintCounter counter;
    // findChildren() does not include the window itself, hence the separate call. Widgets created
    // after this point are not watched, so their paints are not counted.
    window.installEventFilter(&counter);
    for (QWidget* w : window.findChildren<QWidget*>())
        w->installEventFilter(&counter);
    QElapsedTimer clock;
    for (int i = 0; i < kKeystrokes; ++i) {
        // Two letters, then one backspace: keystrokes 0 and 1 add and 2 deletes. Over 200
        // keystrokes that is 134 letters and 66 deletions, so the notes end 68 letters longer and
        // a backspace always finds a typed letter to remove.
        const bool add = i % 3 != 2;
        // Cleared for each keystroke, so an earlier paint cannot stand in for a missing one.
        counter.paints = 0;
        clock.start();
        if (add)
            key(notes, Qt::Key_unknown, QStringLiteral("ب"));
        else
            key(notes, Qt::Key_Backspace, QString());
        // Widgets repaint through the event loop, so this pass belongs inside the timed span.
        // Without it only the key handling would be measured.
        QApplication::processEvents();
        keystrokes.ms.push_back(double(clock.nsecsElapsed()) / 1e6);
        // A time without a paint would not be the figure this run reports, so the first such
        // keystroke ends it.
        if (counter.paints == 0) {
            std::fprintf(stderr, "bench_rx_editor: keystroke %d painted nothing\n", i);
            return 1;
        }
    }
    // Compared once after the loop, which keeps the check out of the keystroke times.
    if (editor->column()->cards() != before) {
        std::fprintf(stderr, "bench_rx_editor: typing rebuilt a card\n");
        return 1;
    }
    std::printf("bench_rx_editor: %d keystrokes into the notes of one of %d cards, to the editor repainted: "
                "median %.2f ms, worst %.2f ms (aim median <= %.0f, worst <= %.0f)\n",
                kKeystrokes, kLines, keystrokes.median(), keystrokes.worst(), kAimMedianMs, kAimWorstMs);
    // The window owns the editor and would delete it later. Deleting it here takes it out of the
    // window's children first, so it is not deleted twice, and it goes while the services are
    // still alive.
    delete editor;
    return 0;
}
