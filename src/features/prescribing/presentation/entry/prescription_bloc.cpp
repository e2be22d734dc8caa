/*
 * Drives one prescription through saving, signing, amending, revoking and sending, and checks its
 * drugs for interactions. An action starts only when no other runs, notes the load number, marks
 * the state in progress, awaits its use cases and reports the outcome. After waits it tests
 * whether the holder is closed or was given another prescription, since the outcome then no longer
 * belongs in the state. Saved prescriptions also go out through prescriptionSaved, even after such
 * a change. An amend revokes first, then makes and signs a replacement, and remembers its progress
 * so that a retry can resume.
 */
#include "features/prescribing/presentation/entry/prescription_bloc.h"

#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "core/analytics/analytics_properties.h"
#include "core/analytics/analytics_service.h"
#include "core/json/json_view.h"

#include <algorithm>

namespace orv {

namespace {
// These are compared with Failure::code, and each of the three gets handling beyond a plain error.
const QString kAlreadyRevoked = QStringLiteral("PRESCRIPTION_ALREADY_REVOKED");
const QString kSendRateLimited = QStringLiteral("PRESCRIPTION_SEND_RATE_LIMITED");
const QString kAlreadySigned = QStringLiteral("PRESCRIPTION_ALREADY_SIGNED");

bool refusedAsSigned(const Result<Prescription>& answer)
{
    return !answer && answer.error().code == kAlreadySigned;
}

// What a create asks for: the same lines for the same visit are one action.
QString createRequestText(const QList<PrescriptionLineItem>& lines, qint64 patientId, qint64 visitId)
{
    // Line ids are left out, as they are not sent either. Absent values become null, so an unset
    // override differs from an empty one. No lines for patient 3 and visit 5 give
    // ["create",3,5,[]].
    Json items = Json::array();
    for (const PrescriptionLineItem& l : lines) {
        items.push_back(Json::array({l.drugId ? Json(*l.drugId) : Json(),
                                     l.drugNameOverride ? Json(toStd(*l.drugNameOverride)) : Json(),
                                     toStd(l.drugName), toStd(drugFormWireValue(l.form)),
                                     toStd(drugFrequencyWireValue(l.frequency)), toStd(l.dose), toStd(l.duration),
                                     toStd(l.notes)}));
    }
    return toQString(Json::array({"create", patientId, visitId, items}).dump());
}

bool isLive(const Prescription& p) { return p.status() == PrescriptionStatus::Signed; }

// Calls its function when the action's coroutine ends, by whatever return.
template <typename Fn>
class AtExit {
public:
    explicit AtExit(Fn fn) : fn_(std::move(fn)) {}
    // The function must not throw, because an exception leaving a destructor ends the program.
    ~AtExit() { fn_(); }
    // A copy would run the function a second time.
    AtExit(const AtExit&) = delete;
    AtExit& operator=(const AtExit&) = delete;

private:
    Fn fn_;
};
} // namespace

PrescriptionBloc::PrescriptionBloc(std::shared_ptr<CreatePrescriptionUseCase> create,
                                   std::shared_ptr<UpdatePrescriptionUseCase> update,
                                   std::shared_ptr<SignPrescriptionUseCase> sign,
                                   std::shared_ptr<RevokePrescriptionUseCase> revoke,
                                   std::shared_ptr<SendPrescriptionUseCase> send,
                                   std::shared_ptr<GetPatientPrescriptionsUseCase> reload,
                                   std::shared_ptr<CheckDrugInteractionsUseCase> checkInteractions,
                                   std::shared_ptr<AnalyticsService> analytics, const Clock& clock,
                                   TimerSource& timers, RandomSource& random, QObject* parent)
    : Bloc(PrescriptionState{}, parent), create_(std::move(create)), update_(std::move(update)),
      sign_(std::move(sign)), revoke_(std::move(revoke)), send_(std::move(send)), reload_(std::move(reload)),
      checkInteractions_(std::move(checkInteractions)), analytics_(std::move(analytics)), clock_(&clock),
      timers_(&timers), keys_(random)
{
    onSync<PrescriptionLoaded>([this](const PrescriptionLoaded& e, Emitter em) { onLoaded(e, em); });
    on<PrescriptionDraftSaved>([this](const PrescriptionDraftSaved& e, Emitter em) { return onDraftSaved(e, em); });
    on<PrescriptionSigned>([this](const PrescriptionSigned& e, Emitter em) { return onSigned(e, em); });
    onSync<PrescriptionAmendStarted>([this](const PrescriptionAmendStarted&, Emitter em) { onAmendStarted(em); });
    onSync<PrescriptionAmendCancelled>([this](const PrescriptionAmendCancelled&, Emitter em) { onAmendCancelled(em); });
    on<PrescriptionAmended>([this](const PrescriptionAmended& e, Emitter em) { return onAmended(e, em); });
    on<PrescriptionRevoked>([this](const PrescriptionRevoked& e, Emitter em) { return onRevoked(e, em); });
    on<PrescriptionSendRequested>(
        [this](const PrescriptionSendRequested& e, Emitter em) { return onSendRequested(e, em); });
    onSync<PrescriptionActionErrorDismissed>([this](const PrescriptionActionErrorDismissed&, Emitter em) {
        // Nothing has failed while an action runs; going idle then would let
        // a second action start beside it.
        if (!busy())
            em(state().copyWith(
                {.actionStatus = PrescriptionActionStatus::idle, .actionError = cleared<Failure>()}));
    });
    // Restartable lets a newer set of drugs take over from a check still under way.
    on<PrescriptionInteractionsRequested>(
        [this](const PrescriptionInteractionsRequested& e, Emitter em) { return onInteractionsRequested(e, em); },
        EventHandling::Restartable);
    onSync<PrescriptionInteractionsRetried>([this](const PrescriptionInteractionsRetried&, Emitter) {
        // Repeats the last list asked for. After a load that list is empty, so a retry then only
        // clears the result.
        add(PrescriptionInteractionsRequested{requestedIds_});
    });
}

PrescriptionBloc::~PrescriptionBloc() = default;

void PrescriptionBloc::begin(PrescriptionOp op, const Emitter& emit)
{
    // A field left out of copyWith keeps its value, so an old error has to be cleared by name.
    emit(state().copyWith(
        {.actionStatus = PrescriptionActionStatus::inProgress, .lastOp = op, .actionError = cleared<Failure>()}));
}

// Acts only for a run overtaken by a load: a save begun at load 3 and ending at load 4 sets the
// state idle. With the number unchanged, the run has already put its own outcome in the state.
void PrescriptionBloc::endRun(quint64 load, const Emitter& emit)
{
    // The load that replaced this run's kept it busy; its outcome belongs to
    // the other prescription and went to the page.
    if (load == loads_ || !busy())
        return;
    emit(state().copyWith({.actionStatus = PrescriptionActionStatus::idle, .lastOp = cleared<PrescriptionOp>()}));
}

void PrescriptionBloc::fail(PrescriptionOp op, const Failure& failure, const Emitter& emit)
{
    emit(state().copyWith({.actionStatus = PrescriptionActionStatus::error, .lastOp = op, .actionError = failure}));
}

// Only a success replaces the held prescription; fail leaves it in place for another try.
void PrescriptionBloc::succeed(PrescriptionOp op, const Prescription& answer, const Emitter& emit)
{
    emit(state().copyWith({.prescription = answer,
                           .actionStatus = PrescriptionActionStatus::success,
                           .lastOp = op,
                           .actionError = cleared<Failure>()}));
}

// The signal goes out before the load is compared, so the page hears of a saved prescription even
// from an overtaken run. A failed answer emits nothing. False tells the caller to leave the state
// alone. isDone is tested first, so loads_ is not read once the holder is closed.
bool PrescriptionBloc::announce(const Result<Prescription>& answer, quint64 load, const Emitter& emit)
{
    if (answer)
        Q_EMIT prescriptionSaved(*answer);
    // A listener may have closed the holder or loaded another prescription.
    return !emit.isDone() && load == loads_;
}

void PrescriptionBloc::capture(const char* event, qint64 patientId)
{
    analytics_->capture(QString::fromLatin1(event), AnalyticsProperties::patient(patientId));
}

// Settles an amend that revoked the old prescription but did not finish: the page is given the
// revoked one, and the state ends as a successful revoke. Without both the flag and the stored
// prescription it does nothing.
void PrescriptionBloc::reportVoided(const Emitter& emit)
{
    if (!state().amendVoided || !voided_)
        return;
    // Emptied before the signal goes out, so a listener that leads back here does not report it
    // twice.
    const Prescription revoked = *std::exchange(voided_, std::nullopt);
    Q_EMIT prescriptionSaved(revoked);
    if (emit.isDone())
        return;
    emit(state().copyWith({.prescription = revoked,
                           .actionStatus = PrescriptionActionStatus::success,
                           .lastOp = PrescriptionOp::revoke,
                           .actionError = cleared<Failure>(),
                           .amendVoided = false}));
}

void PrescriptionBloc::onLoaded(const PrescriptionLoaded& e, Emitter emit)
{
    // Both are read before reportVoided, which can overwrite status and operation with a finished
    // revoke.
    const bool running = busy();
    const std::optional<PrescriptionOp> runningOp = state().lastOp;
    reportVoided(emit);
    if (emit.isDone())
        return;
    // Runs that noted an earlier number are overtaken from here on: they may still announce, but
    // they no longer write their outcome.
    ++loads_;
    voided_.reset();
    requestedIds_.clear();
    interactionsFor_.clear();
    PrescriptionState loaded{.prescription = e.prescription};
    // The earlier request is still out. Carrying its mark into the fresh state keeps a second
    // action from starting until endRun clears it.
    if (running) {
        loaded.actionStatus = PrescriptionActionStatus::inProgress;
        loaded.lastOp = runningOp;
    }
    emit(std::move(loaded));
}

QCoro::Task<Result<Prescription>> PrescriptionBloc::createKeyed(QList<PrescriptionLineItem> lineItems,
                                                                qint64 patientId, qint64 visitId)
{
    // Built before the lines are moved away. The same lines for the same visit give the same text
    // and so ask for the same key; a changed dose gives another text.
    const QString request = createRequestText(lineItems, patientId, visitId);
    const QString key = keys_.keyFor(request);
    auto useCase = create_;
    auto created = co_await useCase->call(std::move(lineItems), patientId, visitId, key);
    // settle is told how the request ended: nullopt for success, otherwise the error.
    keys_.settle(request, created ? std::nullopt : std::optional(created.error()));
    co_return created;
}

QCoro::Task<Result<Prescription>> PrescriptionBloc::signKeyed(qint64 patientId, qint64 prescriptionId,
                                                              qint64 visitId)
{
    // The id alone names the action, so each try at signing prescription 12 asks with "sign 12".
    const QString request = QStringLiteral("sign %1").arg(prescriptionId);
    const QString key = keys_.keyFor(request);
    auto useCase = sign_;
    auto signedRx = co_await useCase->call(patientId, prescriptionId, visitId, key);
    keys_.settle(request, signedRx ? std::nullopt : std::optional(signedRx.error()));
    co_return signedRx;
}

// Turns a refusal as already signed into the signed prescription, found by id in the patient's
// list. If the list does not load, or has no signed entry with that id, the first refusal comes
// back and not the error of the lookup.
QCoro::Task<Result<Prescription>> PrescriptionBloc::signedElsewhere(const Failure& refusal, qint64 patientId,
                                                                    qint64 prescriptionId)
{
    auto useCase = reload_;
    auto listed = co_await useCase->call(patientId);
    if (listed) {
        for (const Prescription& p : *listed) {
            if (p.id == prescriptionId && p.status() == PrescriptionStatus::Signed) {
                Prescription found = p;
                co_return found;
            }
        }
    }
    // Qualified because the member function fail hides the free one inside this class.
    co_return orv::fail(refusal);
}

QCoro::Task<Result<Prescription>> PrescriptionBloc::persist(QList<PrescriptionLineItem> lineItems, qint64 patientId,
                                                            qint64 visitId)
{
    // Nothing held means nothing saved yet, so a first save creates and a later one replaces the
    // lines of what it created.
    if (!state().prescription)
        co_return co_await createKeyed(std::move(lineItems), patientId, visitId);
    // Noted before the wait, since a load may put another prescription into the state meanwhile.
    const qint64 heldId = state().prescription->id;
    auto useCase = update_;
    auto updated = co_await useCase->call(std::move(lineItems), patientId, heldId, visitId);
    // The held draft was signed by an earlier try whose answer was lost.
    if (refusedAsSigned(updated)) {
        const Failure refusal = updated.error();
        co_return co_await signedElsewhere(refusal, patientId, heldId);
    }
    co_return updated;
}

QCoro::Task<> PrescriptionBloc::onDraftSaved(PrescriptionDraftSaved e, Emitter emit)
{
    if (busy())
        co_return;
    // A load during the wait raises loads_, and the difference from this copy shows that the run
    // was overtaken.
    const quint64 load = loads_;
    // Marked before the first wait, so busy() turns away any action that comes in during it.
    begin(PrescriptionOp::save, emit);
    const AtExit ended([this, load, emit] {
        if (!emit.isDone())
            endRun(load, emit);
    });
    auto saved = co_await persist(e.lineItems, e.patientId, e.visitId);
    // announce is asked about a failure too: it emits nothing then, but still tells whether the
    // error may be shown.
    if (emit.isDone() || !announce(saved, load, emit))
        co_return;
    if (!saved) {
        fail(PrescriptionOp::save, saved.error(), emit);
        co_return;
    }
    succeed(PrescriptionOp::save, *saved, emit);
}

// Saves the lines first and signs the draft that comes back, so the signature covers what the
// editor sent. The event is taken by value because it is read again after the waits.
QCoro::Task<> PrescriptionBloc::onSigned(PrescriptionSigned e, Emitter emit)
{
    if (busy())
        co_return;
    const quint64 load = loads_;
    begin(PrescriptionOp::sign, emit);
    const AtExit ended([this, load, emit] {
        if (!emit.isDone())
            endRun(load, emit);
    });
    auto saved = co_await persist(e.lineItems, e.patientId, e.visitId);
    if (emit.isDone() || !announce(saved, load, emit))
        co_return;
    if (!saved) {
        fail(PrescriptionOp::sign, saved.error(), emit);
        co_return;
    }
    // persist may bring back a prescription that an earlier try had signed. Nothing is left to
    // sign, so it counts as success without a second request.
    if (saved->status() != PrescriptionStatus::Draft) {
        succeed(PrescriptionOp::sign, *saved, emit);
        co_return;
    }
    // Held from here on, so a retry after a failed signing updates this draft.
    emit(state().copyWith({.prescription = *saved}));
    const qint64 draftId = saved->id;
    auto signedRx = co_await signKeyed(e.patientId, draftId, e.visitId);
    // A signing whose answer was lost is refused on the retry; the lookup turns that refusal into
    // the signed prescription.
    if (!emit.isDone() && refusedAsSigned(signedRx)) {
        const Failure refusal = signedRx.error();
        signedRx = co_await signedElsewhere(refusal, e.patientId, draftId);
    }
    if (emit.isDone())
        co_return;
    // Counted before announce, because the signing took place even if this run was overtaken and
    // stops there.
    if (signedRx)
        capture("prescription_signed", e.patientId);
    if (!announce(signedRx, load, emit))
        co_return;
    if (!signedRx) {
        fail(PrescriptionOp::sign, signedRx.error(), emit);
        co_return;
    }
    succeed(PrescriptionOp::sign, *signedRx, emit);
}

void PrescriptionBloc::onAmendStarted(Emitter emit)
{
    // Only a signed prescription can be amended; a draft or a revoked one leaves the state as it
    // is.
    if (busy() || !state().prescription || !isLive(*state().prescription))
        return;
    // Leftovers of an earlier amend go here and in the emit below, or onAmended would take an old
    // replacement for its own.
    voided_.reset();
    emit(state().copyWith({.actionStatus = PrescriptionActionStatus::idle,
                           .actionError = cleared<Failure>(),
                           .amending = true,
                           .amendCreated = cleared<Prescription>(),
                           .amendVoided = false}));
}

void PrescriptionBloc::onAmendCancelled(Emitter emit)
{
    if (busy())
        return;
    // Cancelling cannot take back a revocation already made, so the page is given the revoked
    // prescription before amending ends.
    reportVoided(emit);
    voided_.reset();
    emit(state().copyWith({.actionStatus = PrescriptionActionStatus::idle,
                           .actionError = cleared<Failure>(),
                           .amending = false,
                           .amendCreated = cleared<Prescription>(),
                           .amendVoided = false}));
}

QCoro::Task<> PrescriptionBloc::onAmended(PrescriptionAmended e, Emitter emit)
{
    if (busy() || !state().prescription)
        co_return;
    const quint64 load = loads_;
    // A copy, because the state may hold another prescription after a wait.
    const Prescription held = *state().prescription;
    begin(PrescriptionOp::amend, emit);
    const AtExit ended([this, load, emit] {
        if (!emit.isDone())
            endRun(load, emit);
    });

    // The state keeps the old prescription as signed until the amend succeeds. A retry therefore
    // sends the revoke again and takes the refusal as already revoked for done.
    if (isLive(held)) {
        auto useCase = revoke_;
        auto voided = co_await useCase->call(e.patientId, held.id, e.visitId);
        if (emit.isDone())
            co_return;
        if (load != loads_) {
            // The page has moved on; it still learns the old one is revoked.
            announce(voided, load, emit);
            co_return;
        }
        if (!voided && voided.error().code != kAlreadyRevoked) {
            fail(PrescriptionOp::amend, voided.error(), emit);
            co_return;
        }
        // When the revoke is refused as already done, an answer kept from an earlier try stays as
        // it is.
        if (voided) {
            voided_ = *voided;
        } else if (!voided_) {
            // Revoked elsewhere before this amend: the service keeps no other answer.
            Prescription revoked = held;
            revoked.revokedAt = clock_->now();
            voided_ = revoked;
        }
        // From here on a load or a cancel reports the old prescription as revoked, even if no
        // replacement gets signed.
        emit(state().copyWith({.amendVoided = true}));
    }

    // Set when an earlier try got as far as a replacement; that one is then updated, so a retry
    // does not create a second.
    std::optional<Prescription> replacement = state().amendCreated;
    if (replacement) {
        // A retry signs what the editor shows now, not the lines the
        // replacement was made with.
        const qint64 draftId = replacement->id;
        auto useCase = update_;
        auto updated = co_await useCase->call(e.lineItems, e.patientId, draftId, e.visitId);
        if (!emit.isDone() && refusedAsSigned(updated)) {
            const Failure refusal = updated.error();
            updated = co_await signedElsewhere(refusal, e.patientId, draftId);
        }
        if (emit.isDone())
            co_return;
        // The replacement is announced at this stage only when the run was overtaken. Otherwise
        // the page hears of it after the signing step.
        if (load != loads_) {
            announce(updated, load, emit);
            co_return;
        }
        if (!updated) {
            fail(PrescriptionOp::amend, updated.error(), emit);
            co_return;
        }
        replacement = *updated;
        emit(state().copyWith({.amendCreated = *updated}));
    } else {
        auto created = co_await createKeyed(e.lineItems, e.patientId, e.visitId);
        if (emit.isDone())
            co_return;
        if (load != loads_) {
            announce(created, load, emit);
            co_return;
        }
        if (!created) {
            fail(PrescriptionOp::amend, created.error(), emit);
            co_return;
        }
        replacement = *created;
        // Stored before signing, so that a failed signing leaves the replacement for the next try
        // to find.
        emit(state().copyWith({.amendCreated = *created}));
    }

    const qint64 replacementId = replacement->id;
    Result<Prescription> signedRx = *replacement;
    // A replacement that came back signed skips this request, and signedRx already holds it as the
    // result.
    if (replacement->status() == PrescriptionStatus::Draft) {
        signedRx = co_await signKeyed(e.patientId, replacementId, e.visitId);
        if (!emit.isDone() && refusedAsSigned(signedRx)) {
            const Failure refusal = signedRx.error();
            signedRx = co_await signedElsewhere(refusal, e.patientId, replacementId);
        }
    }
    if (emit.isDone())
        co_return;
    if (signedRx)
        capture("prescription_amended", e.patientId);
    if (!announce(signedRx, load, emit))
        co_return;
    if (!signedRx) {
        fail(PrescriptionOp::amend, signedRx.error(), emit);
        co_return;
    }
    // The replacement takes the old one's place, so reportVoided has nothing left to report at the
    // next load.
    voided_.reset();
    emit(state().copyWith({.prescription = *signedRx,
                           .actionStatus = PrescriptionActionStatus::success,
                           .lastOp = PrescriptionOp::amend,
                           .actionError = cleared<Failure>(),
                           .amending = false,
                           .amendCreated = cleared<Prescription>(),
                           .amendVoided = false}));
}

QCoro::Task<> PrescriptionBloc::onRevoked(PrescriptionRevoked e, Emitter emit)
{
    // A prescription must be held, but its status is not tested here; a refusal from the service
    // is shown as an error.
    if (busy() || !state().prescription)
        co_return;
    const quint64 load = loads_;
    const qint64 heldId = state().prescription->id;
    begin(PrescriptionOp::revoke, emit);
    const AtExit ended([this, load, emit] {
        if (!emit.isDone())
            endRun(load, emit);
    });
    auto useCase = revoke_;
    auto revoked = co_await useCase->call(e.patientId, heldId, e.visitId);
    if (emit.isDone() || !announce(revoked, load, emit))
        co_return;
    if (!revoked) {
        fail(PrescriptionOp::revoke, revoked.error(), emit);
        co_return;
    }
    succeed(PrescriptionOp::revoke, *revoked, emit);
}

QCoro::Task<> PrescriptionBloc::onSendRequested(PrescriptionSendRequested e, Emitter emit)
{
    if (busy() || !state().prescription)
        co_return;
    const quint64 load = loads_;
    const qint64 heldId = state().prescription->id;
    begin(PrescriptionOp::send, emit);
    const AtExit ended([this, load, emit] {
        if (!emit.isDone())
            endRun(load, emit);
    });
    auto useCase = send_;
    auto sent = co_await useCase->call(e.patientId, heldId, e.visitId);
    if (emit.isDone())
        co_return;
    // Counted before the load is compared, because the message was sent whichever prescription the
    // page shows now.
    if (sent)
        capture("prescription_shared", e.patientId);
    // There is no announce here, as a send brings back no prescription to pass on.
    if (load != loads_)
        co_return;
    if (sent) {
        emit(state().copyWith({.actionStatus = PrescriptionActionStatus::success,
                               .lastOp = PrescriptionOp::send,
                               .actionError = cleared<Failure>(),
                               .lastSentAt = clock_->now()}));
        co_return;
    }
    // A refusal as too soon after the last send starts the same cooldown.
    PrescriptionState failed = state().copyWith({.actionStatus = PrescriptionActionStatus::error,
                                                 .lastOp = PrescriptionOp::send,
                                                 .actionError = sent.error()});
    if (sent.error().code == kSendRateLimited)
        failed.lastSentAt = clock_->now();
    emit(std::move(failed));
}

QCoro::Task<> PrescriptionBloc::onInteractionsRequested(PrescriptionInteractionsRequested e, Emitter emit)
{
    QList<qint64> ids = e.drugIds;
    // std::unique drops only equal neighbours, so the sort has to come first. 7, 3, 7 becomes 3,
    // 7, and lists with the same drugs compare equal whatever their order.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    requestedIds_ = ids;
    const quint64 load = loads_;
    // An interaction takes two different drugs. 7, 7 shrinks to one id, so the result is cleared
    // without asking the service.
    if (ids.size() < 2) {
        interactionsFor_.clear();
        emit(state().copyWith({.interactions = QList<DrugInteraction>(), .ddiLoading = false, .ddiFailed = false}));
        co_return;
    }
    // Interactions found earlier stay in the state while the new check runs.
    emit(state().copyWith({.ddiLoading = true, .ddiFailed = false}));
    TimerSource* timers = timers_;
    // Waiting before the request lets a further edit replace this run before anything is sent.
    co_await timers->sleep(kInteractionDelay);
    if (emit.isDone() || load != loads_)
        co_return;
    auto useCase = checkInteractions_;
    auto found = co_await useCase->call(ids);
    // A load has cleared the interactions meanwhile, and an answer about the earlier
    // prescription's drugs must not bring them back.
    if (emit.isDone() || load != loads_)
        co_return;
    if (found) {
        // Records which drugs the shown interactions belong to, for the comparison after a
        // failure.
        interactionsFor_ = ids;
        emit(state().copyWith({.interactions = *found, .ddiLoading = false}));
        co_return;
    }
    // What was found for other drugs says nothing about these.
    const bool sameDrugs = interactionsFor_ == ids;
    if (!sameDrugs)
        interactionsFor_.clear();
    // After a result for 3, 7, a failed check of 3, 7 keeps that result and marks the failure,
    // while a failed check of 3, 9 empties the list.
    emit(state().copyWith({.interactions = sameDrugs ? state().interactions : QList<DrugInteraction>(),
                           .ddiLoading = false,
                           .ddiFailed = true}));
}

} // namespace orv
