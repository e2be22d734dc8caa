/*
 * Puts a real visit page on screen with faked services around it and records what the page does
 * through them. A test first sets its scripts and switches, then calls open() with one of the two
 * argument builders. open() builds the prescription holder and the service bundle, lets the test
 * change the bundle, and hands both to the page. What happens afterwards is read from the lists
 * and the counter at the end of the harness.
 */
#pragma once
// The visit page over the scripted holder, shown at 1280 × 800, for the
// page's and its columns' tests.
#include "core/time/random_source.h"
#include "features/active_visit/active_visit_fakes.h"
#include "features/active_visit/domain/usecases/get_visits_table_usecase.h"
#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/active_visit/presentation/state/visits_table/visits_table_cubit.h"
#include "features/active_visit/presentation/pages/active_visit_windows_page.h"
#include "features/prescribing/scripted_repositories.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "core/theme/motion.h"
#include "core/time/timer_source.h"

namespace orv::test::visit {

// The previous-visits table: each load answers the next script, the last one again.
class ScriptedVisitsTable final : public VisitsTableRepository {
public:
    // Starts with one successful, empty table, and must never be left empty because fetchTable()
    // reads the first element. With answers {A, B} the first load gets A and every later one gets
    // B.
    QList<Result<QList<VisitsTableRow>>> answers{QList<VisitsTableRow>{}};
    QList<qint64> asked;
    QCoro::Task<Result<QList<VisitsTableRow>>> fetchTable(qint64 patientId) override
    {
        asked << patientId;
        const auto answer = answers.size() > 1 ? answers.takeFirst() : answers.first();
        co_return answer;
    }
};

class VisitPageHarness : public ActiveVisitFixture {
protected:
    // The switch is static and so outlives the test; the destructor turns motion on again for the
    // tests that follow.
    VisitPageHarness() { Motion::setEnabled(false); }
    ~VisitPageHarness() override
    {
        // Deleted by hand while the harness members and the fixture's clock still exist, since the
        // page holds a non-owning pointer to that clock. If open() was never called this deletes
        // null, which does nothing.
        delete page;
        Motion::setEnabled(true);
    }

    ActiveVisitWindowsPage* open(ActiveVisitPageArgs args)
    {
        auto rxRepo = std::make_shared<test::ScriptedPrescriptions>();
        auto medicine = std::make_shared<test::ScriptedMedicine>();
        prescriptionBloc = std::make_shared<PrescriptionBloc>(
            std::make_shared<CreatePrescriptionUseCase>(rxRepo), std::make_shared<UpdatePrescriptionUseCase>(rxRepo),
            std::make_shared<SignPrescriptionUseCase>(rxRepo), std::make_shared<RevokePrescriptionUseCase>(rxRepo),
            std::make_shared<SendPrescriptionUseCase>(rxRepo), std::make_shared<GetPatientPrescriptionsUseCase>(rxRepo), std::make_shared<CheckDrugInteractionsUseCase>(medicine),
            analytics, time, time, SecureRandom::instance());
        // Adds an entry for each state change, even when the prescription is unset or the same as
        // before.
        QObject::connect(prescriptionBloc.get(), &StateHolderBase::stateChanged,
                         [this] { loadedRx << prescriptionBloc->state().prescription; });
        ActiveVisitPageServices services;
        services.close = [this](std::optional<bool> result) { closes << result; };
        services.closeVisit = std::make_shared<CloseVisitUseCase>(patients);
        services.completeEntry = std::make_shared<CompleteQueueEntryUseCase>(queue);
        // A shared pointer with an empty owner: it points at the fixture's clock but never deletes
        // it. The timer source below is wrapped the same way, but it is the Qt one, so moving the
        // virtual time does not fire the page's timers.
        services.clock = std::shared_ptr<Clock>(std::shared_ptr<void>(), &time);
        services.timers = std::shared_ptr<TimerSource>(std::shared_ptr<void>(), &QtTimerSource::instance());
        services.preferences = preferences;
        // A factory, so tablesMade tells how often the page asked for a table. Each cubit shares
        // one scripted repository, and a second cubit carries on with the script where the first
        // left off.
        services.visitsTable = [this] {
            ++tablesMade;
            return std::make_shared<VisitsTableCubit>(std::make_shared<GetVisitsTableUseCase>(visitsTable));
        };
        services.analytics = analytics;
        // Runs after the defaults are set and before the bundle is moved into the page, so a test
        // can replace any of them.
        adjust(services);
        page = new ActiveVisitWindowsPage(std::move(args), holder, prescriptionBloc, std::move(services), dark);
        page->resize(1280, 800);
        page->show();
        return page;
    }
    // A test's own services for the page.
    std::function<void(ActiveVisitPageServices&)> adjust = [](ActiveVisitPageServices&) {};
    ActiveVisitPageArgs fromQueue() const { return {57, kPatient, false, kSeed}; }
    ActiveVisitPageArgs fromPatients() const { return {std::nullopt, kPatient, true, std::nullopt}; }

    std::shared_ptr<PrescriptionBloc> prescriptionBloc;
    std::shared_ptr<ScriptedVisitsTable> visitsTable = std::make_shared<ScriptedVisitsTable>();
    int tablesMade = 0;
    // Read when open() builds the page; set it before that call.
    bool dark = false;
    ActiveVisitWindowsPage* page = nullptr;
    // An entry without a value means the page closed with no result; an empty list means it did
    // not ask to close.
    QList<std::optional<bool>> closes;
    QList<std::optional<Prescription>> loadedRx;
};


} // namespace orv::test::visit
