#pragma once
#include "features/prescribing/presentation/entry/prescription_event.h"
#include "features/prescribing/presentation/entry/prescription_state.h"

#include "core/bloc/bloc.h"
#include "core/error/idempotency_keys.h"
#include "core/error/result.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

#include <chrono>
#include <memory>

namespace orv {

class AnalyticsService;
class CheckDrugInteractionsUseCase;
class CreatePrescriptionUseCase;
class GetPatientPrescriptionsUseCase;
class RevokePrescriptionUseCase;
class SendPrescriptionUseCase;
class SignPrescriptionUseCase;
class UpdatePrescriptionUseCase;

// The prescription of the visit shown on one visit page and every action on
// it. One action runs at a time: an action event that arrives while another
// is in progress is dropped. Each action belongs to the load it started
// under; once the page loads another prescription, its later answers only
// go out on prescriptionSaved and the run stops. The load keeps the busy
// state until that run ends, so no second action starts beside it.
class PrescriptionBloc final : public Bloc<PrescriptionEvent, PrescriptionState> {
    Q_OBJECT
public:
    // Edits come in bursts; the check waits for them to settle.
    static constexpr std::chrono::milliseconds kInteractionDelay{400};

    PrescriptionBloc(std::shared_ptr<CreatePrescriptionUseCase> create,
                     std::shared_ptr<UpdatePrescriptionUseCase> update, std::shared_ptr<SignPrescriptionUseCase> sign,
                     std::shared_ptr<RevokePrescriptionUseCase> revoke, std::shared_ptr<SendPrescriptionUseCase> send,
                     std::shared_ptr<GetPatientPrescriptionsUseCase> reload,
                     std::shared_ptr<CheckDrugInteractionsUseCase> checkInteractions,
                     std::shared_ptr<AnalyticsService> analytics, const Clock& clock, TimerSource& timers,
                     RandomSource& random, QObject* parent = nullptr);
    ~PrescriptionBloc() override;

    // Counts the loads; a load forgets the interactions found so far.
    quint64 loadCount() const { return loads_; }

Q_SIGNALS:
    // A prescription the service answered as its visit's current one, also
    // for an action whose load has been replaced: the page keeps it under
    // its visit.
    void prescriptionSaved(const orv::Prescription& prescription);

private:
    QCoro::Task<> onDraftSaved(PrescriptionDraftSaved e, Emitter emit);
    QCoro::Task<> onSigned(PrescriptionSigned e, Emitter emit);
    QCoro::Task<> onAmended(PrescriptionAmended e, Emitter emit);
    QCoro::Task<> onRevoked(PrescriptionRevoked e, Emitter emit);
    QCoro::Task<> onSendRequested(PrescriptionSendRequested e, Emitter emit);
    QCoro::Task<> onInteractionsRequested(PrescriptionInteractionsRequested e, Emitter emit);
    void onLoaded(const PrescriptionLoaded& e, Emitter emit);
    void onAmendStarted(Emitter emit);
    void onAmendCancelled(Emitter emit);

    bool busy() const { return state().actionStatus == PrescriptionActionStatus::inProgress; }
    void begin(PrescriptionOp op, const Emitter& emit);
    // The end of an action begun under `load`, by whatever return.
    void endRun(quint64 load, const Emitter& emit);
    void fail(PrescriptionOp op, const Failure& failure, const Emitter& emit);
    void succeed(PrescriptionOp op, const Prescription& answer, const Emitter& emit);
    // Creates the draft when none is held, else updates the held one.
    QCoro::Task<Result<Prescription>> persist(QList<PrescriptionLineItem> lineItems, qint64 patientId,
                                              qint64 visitId);
    // Create and sign under the key of their request, kept while the outcome
    // is unknown, so a retry after a lost answer does not act twice.
    QCoro::Task<Result<Prescription>> createKeyed(QList<PrescriptionLineItem> lineItems, qint64 patientId,
                                                  qint64 visitId);
    QCoro::Task<Result<Prescription>> signKeyed(qint64 patientId, qint64 prescriptionId, qint64 visitId);
    // A refusal as already signed: the service's own copy of the
    // prescription, or the refusal when it cannot be read.
    QCoro::Task<Result<Prescription>> signedElsewhere(const Failure& refusal, qint64 patientId, qint64 prescriptionId);
    // Hands a returned prescription to the page; true while the run still
    // owns the state (the page may have loaded another meanwhile).
    bool announce(const Result<Prescription>& answer, quint64 load, const Emitter& emit);
    // An amend that revoked the held prescription and ends without its
    // replacement shows it revoked, as a successful revoke.
    void reportVoided(const Emitter& emit);
    void capture(const char* event, qint64 patientId);

    std::shared_ptr<CreatePrescriptionUseCase> create_;
    std::shared_ptr<UpdatePrescriptionUseCase> update_;
    std::shared_ptr<SignPrescriptionUseCase> sign_;
    std::shared_ptr<RevokePrescriptionUseCase> revoke_;
    std::shared_ptr<SendPrescriptionUseCase> send_;
    std::shared_ptr<GetPatientPrescriptionsUseCase> reload_;
    std::shared_ptr<CheckDrugInteractionsUseCase> checkInteractions_;
    std::shared_ptr<AnalyticsService> analytics_;
    const Clock* clock_;
    TimerSource* timers_;
    IdempotencyKeys keys_;

    // Bumped by every load; actions and checks carry the one they began under.
    quint64 loads_ = 0;
    // The service's answer to the current amend's revoke.
    std::optional<Prescription> voided_;
    // The ids of the latest check request, and those `interactions` were found for.
    QList<qint64> requestedIds_;
    QList<qint64> interactionsFor_;
};

} // namespace orv
