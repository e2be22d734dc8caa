// The Prescription tab's editor in its states: a draft with a catalogue and
// a free-text drug, a signed prescription (dimmed cards, Edit), an
// amendment, and the load question and the edit question over a draft.
#include "gallery.h"

#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/prescribing/presentation/widgets/prescription_tab.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "core/time/random_source.h"
#include "core/analytics/analytics_service.h"
#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "core/widgets/responsive_modal.h"

#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace orv::gallery {
namespace {

// Timers that never fire: the pictures show the state as built.
class StillTimers final : public TimerSource {
public:
    // Drops the callback but still returns a new id, so code that starts and cancels timers runs
    // as usual. With nothing pending, cancel() has nothing to do.
    TimerId start(std::chrono::milliseconds, std::function<void()>) override { return next_++; }
    void cancel(TimerId) override {}

private:
    TimerId next_ = 1;
};

// The demo dates are chosen around this moment: a prescription signed on 14 February for 30 days
// is still valid on 12 March, and one cut to 3 days has expired.
class FixedClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 12), QTime(9, 30), Qt::UTC); }
    // Standing at zero, it makes any elapsed time measured from it zero too.
    qint64 monotonicMs() const override { return 0; }
};

// Holds the one prescription it was given; every action answers with it.
class HeldPrescriptions final : public PrescriptionRepository {
public:
    explicit HeldPrescriptions(std::optional<Prescription> held) : held_(std::move(held)) {}
    // Empty even when a prescription is held: the earlier prescriptions on these pages come from
    // the page state filled in build(), not from this call.
    QCoro::Task<Result<QList<Prescription>>> fetchForPatient(qint64) override { co_return QList<Prescription>{}; }
    QCoro::Task<Result<Prescription>> create(QList<PrescriptionLineItem>, qint64, qint64, QString) override
    {
        co_return answer();
    }
    QCoro::Task<Result<Prescription>> update(QList<PrescriptionLineItem>, qint64, qint64, qint64) override
    {
        co_return answer();
    }
    QCoro::Task<Result<Prescription>> sign(qint64, qint64, qint64, QString) override { co_return answer(); }
    QCoro::Task<Result<Prescription>> revoke(qint64, qint64, qint64) override { co_return answer(); }
    // There is no prescription to return here, so it simply succeeds, even with nothing held.
    QCoro::Task<Result<void>> send(qint64, qint64, qint64) override { co_return Result<void>{}; }

private:
    // Returns a copy, so the held prescription stays as given: signing or revoking through this
    // repository does not alter it. The pages that start without one get a failure from these
    // actions.
    Result<Prescription> answer() const
    {
        if (held_)
            return *held_;
        return fail(Failure::unexpected());
    }
    std::optional<Prescription> held_;
};

// Both calls succeed with empty lists, so searches find nothing and interaction checks raise no
// pairs on the editor pages.
class NoMedicines final : public MedicineRepository {
public:
    QCoro::Task<Result<QList<Medicine>>> searchMedicines(QString) override { co_return QList<Medicine>{}; }
    QCoro::Task<Result<QList<DrugInteraction>>> checkInteractions(QList<qint64>) override
    {
        co_return QList<DrugInteraction>{};
    }
};

// Swallows the events: each coroutine finishes at once without looking at its arguments.
class NoAnalytics final : public AnalyticsService {
public:
    QCoro::Task<> capture(QString, Json) override { co_return; }
    QCoro::Task<> identify(QString, Json) override { co_return; }
    QCoro::Task<> group(QString, QString) override { co_return; }
    QCoro::Task<> reset() override { co_return; }
};

// Adds only a constructor to Cubit, which is enough to supply the tab with the one state that
// build() prepares.
class PageState final : public Cubit<ActiveVisitState> {
public:
    explicit PageState(ActiveVisitState s) : Cubit(std::move(s)) {}
};

PrescriptionLineItem lineItem(const QString& name, std::optional<qint64> drugId, const QString& dose, DrugForm form,
                              DrugFrequency frequency, const QString& duration, const QString& notes)
{
    PrescriptionLineItem i;
    i.drugName = name;
    i.drugId = drugId;
    // A line without a drug id carries its name in the override as well. Zinc drops gets one;
    // Amoxicillin, with id 31, leaves it unset.
    if (!drugId)
        i.drugNameOverride = name;
    i.dose = dose;
    i.form = form;
    i.frequency = frequency;
    i.duration = duration;
    i.notes = notes;
    return i;
}

// One catalogue line and one free-text line. Id 31 is also the one the draft page chooses, and the
// first line's notes are Arabic in both languages.
QList<PrescriptionLineItem> demoLines(const Look& look)
{
    return {lineItem(QStringLiteral("Amoxicillin 500 mg"), 31, look.pick(QStringLiteral("1 capsule"), QStringLiteral("كبسولة واحدة")),
                     DrugForm::capsule, DrugFrequency::thriceDaily, look.pick(QStringLiteral("7 days"), QStringLiteral("٧ أيام")),
                     QStringLiteral("بعد الأكل")),
            lineItem(QStringLiteral("Zinc drops"), std::nullopt, QStringLiteral("5 ml"), DrugForm::syrup,
                     DrugFrequency::onceDaily, look.pick(QStringLiteral("14 days"), QStringLiteral("١٤ يوم")), QString())};
}

Prescription demoPrescription(qint64 id, qint64 visit, const Look& look, bool signedToo)
{
    Prescription p;
    p.id = id;
    p.visitId = visit;
    p.createdAt = QDateTime(QDate(2026, 2, 14), QTime(9, 10), Qt::UTC);
    if (signedToo) {
        // Ten minutes after creation, so 09:20 UTC on 14 February.
        p.signedAt = p.createdAt.addSecs(600);
        p.token = QStringLiteral("demo");
        // Reads signedAt, so it must follow the line that sets it. The thirty days end on 16
        // March, four days after the fixed clock's date.
        p.expiresAt = p.signedAt->addDays(30);
    }
    p.lineItems = demoLines(look);
    return p;
}

// The clinic's stored name for the preview's header.
std::shared_ptr<const ClinicPreferencesService> demoPreferences(const Look& look)
{
    auto store = std::make_shared<MemoryPreferenceStore>();
    // The service is given the store by reference and does not own it, so the store has to outlive
    // it.
    auto* service = new ClinicPreferencesService(*store);
    (void)service->saveClinic(ClinicSelection{.id = 21, .name = look.pick(QStringLiteral("Nour Family Clinic"),
                                                                         QStringLiteral("عيادة نور العائلية"))});
    // The deleter carries a copy of the store's pointer. The service is deleted while that copy
    // still exists, which keeps the store alive until after the service has gone.
    return std::shared_ptr<const ClinicPreferencesService>(service, [store](const ClinicPreferencesService* p) { delete p; });
}

// Declared ahead because the shorter overload just below calls it. Having no default arguments, it
// is chosen only when all five are given.
PrescriptionTab* build(QWidget& window, const Look& look, std::optional<Prescription> held, bool physician,
                       bool readOnly);

// The form the editable pages use: it builds a tab that is not read-only and returns the editor
// inside it. Calls with three or four arguments land here.
EditablePrescription* build(QWidget& window, const Look& look, std::optional<Prescription> held, bool physician = true)
{
    return build(window, look, std::move(held), physician, false)->editor();
}

PrescriptionTab* build(QWidget& window, const Look& look, std::optional<Prescription> held, bool physician,
                       bool readOnly)
{
    // `held` is copied rather than moved, because it is read again below for the page state, the
    // bloc and the list of drugs.
    auto rx = std::make_shared<HeldPrescriptions>(held);
    auto medicines = std::make_shared<NoMedicines>();
    auto timers = std::make_shared<StillTimers>();
    auto clock = std::make_shared<FixedClock>();
    // The window is passed to the bloc as its parent, and the shared pointer has a deleter that
    // does nothing. Were it to delete the bloc too, the bloc would be destroyed twice.
    auto bloc = std::shared_ptr<PrescriptionBloc>(new PrescriptionBloc(
        std::make_shared<CreatePrescriptionUseCase>(rx), std::make_shared<UpdatePrescriptionUseCase>(rx),
        std::make_shared<SignPrescriptionUseCase>(rx), std::make_shared<RevokePrescriptionUseCase>(rx),
        std::make_shared<SendPrescriptionUseCase>(rx), std::make_shared<GetPatientPrescriptionsUseCase>(rx),
        std::make_shared<CheckDrugInteractionsUseCase>(medicines), std::make_shared<NoAnalytics>(), *clock, *timers,
        SecureRandom::instance(), &window), [](PrescriptionBloc*) {});
    ActiveVisitLoaded page;
    page.patient.id = 12;
    page.patient.fullName = look.pick(QStringLiteral("Sara Ali"), QStringLiteral("سارة علي"));
    // The current and the selected visit are the same, so the editor pages show the visit in
    // progress.
    page.currentVisitId = 70;
    page.selectedVisitId = 70;
    // The capabilities are the same on all pages; the no-licence page differs only in the
    // `physician` flag.
    page.capabilities = ClinicCapabilities({QStringLiteral("prescription.write"), QStringLiteral("prescription.sign")},
                                           physician);
    // Gives visit 60 a signed prescription on every page, which is the earlier one that the load
    // question page has to offer.
    page.prescriptionsByVisit.insert(60, demoPrescription(5, 60, look, true));
    if (held) {
        // Stored under its own visit: one for visit 70 joins the earlier one, while one for visit
        // 60 takes its place, as on the read-only pages.
        page.prescriptionsByVisit.insert(held->visitId, *held);
        // Sent only when there is a prescription; without one the bloc stays in its initial state
        // and the editor starts blank.
        bloc->add(PrescriptionLoaded{held});
    }
    PrescriptionTabServices services;
    services.prescriptions = bloc;
    // The state is made from `page` as it stands, so `page` must be complete by this point.
    services.visit = std::make_shared<PageState>(ActiveVisitState(page));
    // The factory keeps the timers alive for the cubit, which gets a plain reference. As they
    // never fire, a search that waits on one does not begin when a drug name is typed.
    services.search = {[medicines, timers] {
                           return std::make_shared<MedicineSearchCubit>(std::make_shared<SearchMedicinesUseCase>(medicines),
                                                                        *timers);
                       },
                       timers};
    services.clock = clock;
    services.timers = timers;
    services.printing.preferences = demoPreferences(look);
    // Without a prescription the tab begins with no drugs.
    QList<PrescriptionDrug> drugs = held ? prescriptionDrugsOf(held->lineItems) : QList<PrescriptionDrug>{};
    auto* tab = new PrescriptionTab(drugs, readOnly, services, &window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->addWidget(tab);
    // The layout makes the window the tab's owner, so the pointer is only for further set-up.
    return tab;
}

const Register draft(QStringLiteral("prescription-editor-draft"), {1180, 760}, [](QWidget& window, const Look& look) {
    auto* editor = build(window, look, std::nullopt);
    // Both lines are added before cards() is read, as the code below uses cards 0 and 1 and an
    // index past the end is not allowed.
    editor->addLine();
    editor->addLine();
    auto cards = editor->column()->cards();
    // As a user picks it: the name typed, then the catalogue's drug chosen.
    cards[0]->nameField()->input()->setPlainText(QStringLiteral("Amoxicillin 500 mg"));
    // The name repeats the typed text and the id is the one in demoLines, but here the drug is
    // also marked as controlled, with a category.
    cards[0]->chooseMedicine(Medicine{.id = 31, .name = QStringLiteral("Amoxicillin 500 mg"), .isControlled = true,
                                      .controlledCategory = QStringLiteral("Schedule IV")});
    // No medicine is chosen for this card, so it remains a free-text drug.
    cards[1]->nameField()->input()->setPlainText(QStringLiteral("Zinc drops"));
});

const Register unlicensed(QStringLiteral("prescription-editor-no-licence"), {1180, 560},
                          [](QWidget& window, const Look& look) {
                              // The false stands for `physician`; otherwise the set-up is that of
                              // a new draft.
                              auto* editor = build(window, look, std::nullopt, false);
                              editor->addLine();
                          });

const Register signedRx(QStringLiteral("prescription-editor-signed"), {1180, 760}, [](QWidget& window, const Look& look) {
    // Visit 70 is the current one, so this prescription is the editor's own, separate from number
    // 5 under visit 60.
    build(window, look, demoPrescription(9, 70, look, true));
});

const Register amending(QStringLiteral("prescription-editor-amending"), {1180, 760}, [](QWidget& window, const Look& look) {
    auto* editor = build(window, look, demoPrescription(9, 70, look, true));
    editor->startAmend();
    // Answers the question that startAmend() raises, one turn of the event loop later so that the
    // modal has a chance to be up. The window is the context object, so the call is dropped if the
    // window goes first. If no modal is found, the page stays as it is.
    QTimer::singleShot(0, &window, [&window] {
        if (ResponsiveModal* m = ResponsiveModal::current(&window))
            m->finish(true);
    });
});

const Register loadQuestion(QStringLiteral("prescription-editor-load-question"), {1180, 760},
                            [](QWidget& window, const Look& look) {
                                auto* editor = build(window, look, std::nullopt);
                                // Puts a line into the draft before loading, so that the question
                                // has something to ask about.
                                editor->addLine();
                                editor->loadLast();
                            });

const Register editQuestion(QStringLiteral("prescription-editor-edit-question"), {1180, 760},
                            [](QWidget& window, const Look& look) {
                                auto* editor = build(window, look, demoPrescription(9, 70, look, true));
                                // Stops here, where the amending page goes on to answer yes, so
                                // the question stays open.
                                editor->startAmend();
                            });

const Register revoked(QStringLiteral("prescription-editor-revoked"), {1180, 760}, [](QWidget& window, const Look& look) {
    Prescription p = demoPrescription(9, 70, look, true);
    // Two minutes after signing and well before the expiry, so the prescription is revoked without
    // being expired. It is set before build(), which takes its own copy.
    p.revokedAt = p.signedAt->addSecs(120);
    build(window, look, p);
});

// A past visit: the sheet with its rail beside it, then under it.
const Register readOnlyWide(QStringLiteral("prescription-readonly"), {900, 760}, [](QWidget& window, const Look& look) {
    // Five arguments select the overload with `readOnly`. Number 5 of visit 60 is the past
    // prescription that build() also adds by itself, so the two agree.
    build(window, look, demoPrescription(5, 60, look, true), true, true);
});

const Register readOnlyExpired(QStringLiteral("prescription-readonly-expired-narrow"), {560, 900},
                               [](QWidget& window, const Look& look) {
                                   Prescription p = demoPrescription(5, 60, look, true);
                                   // Moves the expiry from 16 March to 17 February, which is
                                   // before the fixed clock's 12 March.
                                   p.expiresAt = p.signedAt->addDays(3);
                                   build(window, look, p, true, true);
                               });

} // namespace
} // namespace orv::gallery
