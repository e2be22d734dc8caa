#pragma once
#include "features/queue/domain/usecases/queue_use_cases.h"
#include "features/queue/presentation/state/queue_v2_event.h"
#include "features/queue/presentation/state/queue_v2_state.h"

#include "core/bloc/bloc.h"
#include "core/error/idempotency_keys.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

#include <QHash>

#include <map>
#include <memory>

namespace orv {

class AnalyticsService;
class CreatePatientUseCase;
class CreateReservationUseCase;
class SearchPatientsUseCase;

// The queue page's state: the live store's list merged with the page's own
// fields, and every request the page makes. Handlers run side by side; each
// rebuilds its next state from the one current after its wait, and one entry
// never has two requests in flight.
class QueueV2Bloc : public Bloc<QueueV2Event, QueueV2State> {
    Q_OBJECT
public:
    QueueV2Bloc(std::shared_ptr<WatchQueueUseCase> watchQueue, std::shared_ptr<LoadMoreQueueUseCase> loadMore,
                std::shared_ptr<DisconnectQueueUseCase> disconnect, std::shared_ptr<PayQueueEntryUseCase> pay,
                std::shared_ptr<RefundQueueEntryUseCase> refund, std::shared_ptr<CallQueueEntryUseCase> callEntry,
                std::shared_ptr<CompleteQueueEntryUseCase> complete, std::shared_ptr<RemoveQueueEntryUseCase> remove,
                std::shared_ptr<ReorderQueueEntryUseCase> reorder, std::shared_ptr<SearchPatientsUseCase> search,
                std::shared_ptr<ArriveQueueEntryUseCase> arrive,
                std::shared_ptr<AssignReservationPatientUseCase> assignPatient,
                std::shared_ptr<CreateReservationUseCase> createReservation,
                std::shared_ptr<CreatePatientUseCase> createPatient, std::shared_ptr<AnalyticsService> analytics,
                TimerSource& timers, const Clock& clock, RandomSource& random,
                QObject* parent = nullptr);
    ~QueueV2Bloc() override;

    static constexpr std::chrono::milliseconds kSearchDelay{300};

    // The phone reduced to its digits, without a leading "964", or else
    // without a leading "0".
    static QString nationalDigits(const QString& phone);
    static bool samePhone(const QString& a, const QString& b);
    // Trimmed, inner whitespace as one blank, lower-cased.
    static QString normalizeName(const QString& name);
    static bool sameName(const QString& a, const QString& b);

Q_SIGNALS:
    // A request for the entry ended, after the state that shows its outcome.
    void entryRequestEnded(qint64 entryId, bool succeeded);

protected:
    void onClose() override;

private:
    // Which error field a finished request reports into.
    enum class ErrorField { action, pay, refund, remove, newPatient };

    QCoro::Task<> onStarted(Emitter emit);
    void onStreamState(const QueueStreamState& s, Emitter& emit);
    QCoro::Task<> onRefresh();
    QCoro::Task<> onNextPage(Emitter emit);
    QCoro::Task<> onSearchChanged(QueueV2SearchChanged e, Emitter emit);
    void onPatientInfoPatched(const QueueV2PatientInfoPatched& e, Emitter& emit);


    QCoro::Task<> onPay(QueueV2PayRequested e, Emitter emit);
    QCoro::Task<> onRefund(QueueV2RefundRequested e, Emitter emit);
    // A payment or a refund: its own error field, cleared as it starts.
    // `request` is the payment's or refund's text for its key (which dialog asked).
    using KeyedRequest = std::function<QCoro::Task<Result<QueueEntry>>(QString key)>;
    QCoro::Task<> runMoney(qint64 entryId, ErrorField field, QString request, KeyedRequest send, Emitter emit);
    QCoro::Task<> onEntryAction(QueueV2EntryActionRequested e, Emitter emit);
    QCoro::Task<> onRemove(QueueV2EntryRemoveRequested e, Emitter emit);
    QCoro::Task<> onWaitingReordered(QueueV2WaitingReordered e, Emitter emit);

    QCoro::Task<> onArriveRequested(QueueV2ArriveRequested e, Emitter emit);
    QCoro::Task<> arriveWithPatient(qint64 entryId, qint64 patientId, Emitter emit);
    QCoro::Task<> onLinkExistingPatientAndArrive(QueueV2LinkExistingPatientAndArrive e, Emitter emit);
    QCoro::Task<> onArriveWithDetailsSubmitted(QueueV2ArriveWithDetailsSubmitted e, Emitter emit);
    QCoro::Task<> onArriveRetryRequested(QueueV2ArriveRetryRequested e, Emitter emit);
    // Creates the entry's patient once; later tries reuse it.
    QCoro::Task<Result<qint64>> patientFor(qint64 entryId, std::optional<int> age, QString fullName, QString gender,
                                           QString phone);

    QCoro::Task<> onNewPatientSubmitted(QueueV2NewPatientSubmitted e, Emitter emit);
    QCoro::Task<> disambiguateWalkIn(QueueEntry entry, QueueV2NewPatientSubmitted e, Emitter emit);
    QCoro::Task<> assignKnownAndArriveWalkIn(qint64 entryId, qint64 patientId, Emitter emit);
    QCoro::Task<> arriveWalkIn(QueueEntry entry, QueueV2NewPatientSubmitted e, Emitter emit);
    QCoro::Task<> arriveWalkInWithPatient(qint64 entryId, qint64 patientId, Emitter emit);
    QString todayString() const;

    const QueueV2Loaded* loaded() const { return std::get_if<QueueV2Loaded>(&state()); }
    // Applies a change to the loaded state; nothing when not loaded.
    void patch(Emitter& emit, const std::function<void(QueueV2Loaded&)>& change);
    // Marks the entry busy, unless the page is not loaded, the entry is not
    // listed (when it must be) or it already is busy.
    bool begin(qint64 entryId, Emitter& emit, const std::function<void(QueueV2Loaded&)>& change = {},
               bool mustBeListed = true);
    // The entry's request ended: its id leaves the busy set, on the page when
    // it is loaded, else in the record the next fresh page starts from, with
    // the request's error.
    void finish(qint64 entryId, Emitter& emit, ErrorField field, std::optional<Failure> error,
                const std::function<void(QueueV2Loaded&)>& change = {});
    // The walk-in ended, as finish() does for an entry.
    void finishWalkIn(Emitter& emit, std::optional<Failure> error,
                      const std::function<void(QueueV2Loaded&)>& change = {});
    void setError(QueueV2Loaded& s, ErrorField field, std::optional<Failure> error) const;

    std::shared_ptr<WatchQueueUseCase> watchQueue_;
    std::shared_ptr<LoadMoreQueueUseCase> loadMore_;
    std::shared_ptr<DisconnectQueueUseCase> disconnect_;
    std::shared_ptr<PayQueueEntryUseCase> pay_;
    std::shared_ptr<RefundQueueEntryUseCase> refund_;
    std::shared_ptr<CallQueueEntryUseCase> call_;
    std::shared_ptr<CompleteQueueEntryUseCase> complete_;
    std::shared_ptr<RemoveQueueEntryUseCase> remove_;
    std::shared_ptr<ReorderQueueEntryUseCase> reorder_;
    std::shared_ptr<SearchPatientsUseCase> search_;
    std::shared_ptr<ArriveQueueEntryUseCase> arrive_;
    std::shared_ptr<AssignReservationPatientUseCase> assignPatient_;
    std::shared_ptr<CreateReservationUseCase> createReservation_;
    std::shared_ptr<CreatePatientUseCase> createPatient_;
    std::shared_ptr<AnalyticsService> analytics_;
    TimerSource* timers_;
    const Clock* clock_;
    // One key per payment or refund dialog, kept while its outcome is unknown.
    IdempotencyKeys moneyKeys_;

    // Followed streams of the live store, each until it ends.
    std::map<quint64, Subscription> streams_;
    quint64 nextStream_ = 0;
    // The requests still in flight, kept apart from the page state so that a
    // page rebuilt after an error or a refresh still shows them busy.
    QSet<qint64> inFlight_;
    bool creating_ = false;
    // Errors of requests that ended while the page was not loaded, for the
    // next fresh page.
    std::map<ErrorField, Failure> carried_;
    // The patient created for an entry's check-in, reused by every later try.
    QHash<qint64, qint64> createdPatients_;
};

// The patient of the entry once the request now in flight for it (its
// check-in, sent just before) has ended: none when nothing of the entry is in
// flight, the request failed, the holder closed first, or the entry has no
// patient then.
QCoro::Task<std::optional<qint64>> awaitArrivedPatient(QueueV2Bloc* bloc, qint64 entryId);

} // namespace orv
