/*
 * Drives the queue page: events go to handlers that call use cases and emit changed copies of the
 * loaded state, while a watched stream keeps the list and its total current. Work on an entry is
 * claimed with begin() and, apart from a failed arrival retry, released with finish(); a walk-in
 * is guarded by creating_ and closed by finishWalkIn(). Those marks live outside the state, so a
 * reload does not forget a running request. After a co_await, handlers check emit.isDone() before
 * they touch the state again. awaitArrivedPatient() lets a caller wait until one entry's request
 * has ended.
 */
#include "features/queue/presentation/state/queue_v2_bloc.h"

#include "core/time/clock.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/reservations/domain/usecases/reservation_use_cases.h"

#include "core/analytics/analytics_properties.h"
#include "core/analytics/analytics_service.h"
#include "core/util/patient_age.h"

#include <QPointer>
#include <QRegularExpression>

#include <coroutine>

namespace orv {

namespace {

// Passed to copyWith() to empty an optional field. It is a function that yields nothing rather
// than a bare empty optional, so clearing a field can be told from leaving it out.
template <typename T>
QueueV2Reset<T> none()
{
    return [] { return std::optional<T>(); };
}

// Every entry with the answer's id takes the answer; nothing is added.
QList<QueueEntry> replaced(QList<QueueEntry> entries, const QueueEntry& answer)
{
    for (QueueEntry& e : entries) {
        if (e.id == answer.id)
            e = answer;
    }
    return entries;
}

// A thrown Failure comes back as it is, and anything else becomes the unexpected failure, so the
// page has a Failure to show either way. The pointer must hold an exception, as rethrowing a null
// one is undefined.
Failure failureOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Failure& f) {
        return f;
    } catch (...) {
        return Failure::unexpected();
    }
}

// The states whose entries take a new call order in a reorder. An entry in another state, done for
// example, keeps the order it had.
bool isWaitingState(QueueEntryState s)
{
    return s == QueueEntryState::pending || s == QueueEntryState::present || s == QueueEntryState::waiting;
}

} // namespace

// The timers and the clock are taken by reference and kept as plain pointers, so both must outlive
// the bloc. The use cases are shared, which lets a handler hold its own reference while a call
// runs.
QueueV2Bloc::QueueV2Bloc(std::shared_ptr<WatchQueueUseCase> watchQueue, std::shared_ptr<LoadMoreQueueUseCase> loadMore,
                         std::shared_ptr<DisconnectQueueUseCase> disconnect, std::shared_ptr<PayQueueEntryUseCase> pay,
                         std::shared_ptr<RefundQueueEntryUseCase> refund,
                         std::shared_ptr<CallQueueEntryUseCase> callEntry,
                         std::shared_ptr<CompleteQueueEntryUseCase> complete,
                         std::shared_ptr<RemoveQueueEntryUseCase> remove,
                         std::shared_ptr<ReorderQueueEntryUseCase> reorder,
                         std::shared_ptr<SearchPatientsUseCase> search, std::shared_ptr<ArriveQueueEntryUseCase> arrive,
                         std::shared_ptr<AssignReservationPatientUseCase> assignPatient,
                         std::shared_ptr<CreateReservationUseCase> createReservation,
                         std::shared_ptr<CreatePatientUseCase> createPatient,
                         std::shared_ptr<AnalyticsService> analytics, TimerSource& timers, const Clock& clock,
                         RandomSource& random, QObject* parent)
    : Bloc(QueueV2State{QueueV2Initial{}}, parent), watchQueue_(std::move(watchQueue)), loadMore_(std::move(loadMore)),
      disconnect_(std::move(disconnect)), pay_(std::move(pay)), refund_(std::move(refund)), call_(std::move(callEntry)),
      complete_(std::move(complete)), remove_(std::move(remove)), reorder_(std::move(reorder)),
      search_(std::move(search)), arrive_(std::move(arrive)), assignPatient_(std::move(assignPatient)),
      createReservation_(std::move(createReservation)), createPatient_(std::move(createPatient)),
      analytics_(std::move(analytics)), timers_(&timers), clock_(&clock), moneyKeys_(random)
{
    on<QueueV2Started>([this](const QueueV2Started&, Emitter em) { return onStarted(em); });
    on<QueueV2RefreshRequested>([this](const QueueV2RefreshRequested&, Emitter) { return onRefresh(); });
    on<QueueV2NextPageRequested>([this](const QueueV2NextPageRequested&, Emitter em) { return onNextPage(em); });
    on<QueueV2PayRequested>([this](const QueueV2PayRequested& e, Emitter em) { return onPay(e, em); });
    on<QueueV2RefundRequested>([this](const QueueV2RefundRequested& e, Emitter em) { return onRefund(e, em); });
    onSync<QueueV2RefundErrorDismissed>([this](const QueueV2RefundErrorDismissed&, Emitter em) {
        patch(em, [](QueueV2Loaded& s) { s.refundError.reset(); });
    });
    on<QueueV2EntryActionRequested>(
        [this](const QueueV2EntryActionRequested& e, Emitter em) { return onEntryAction(e, em); });
    on<QueueV2EntryRemoveRequested>(
        [this](const QueueV2EntryRemoveRequested& e, Emitter em) { return onRemove(e, em); });
    onSync<QueueV2RemoveErrorDismissed>([this](const QueueV2RemoveErrorDismissed&, Emitter em) {
        patch(em, [](QueueV2Loaded& s) { s.removeError.reset(); });
    });
    on<QueueV2ArriveRequested>([this](const QueueV2ArriveRequested& e, Emitter em) { return onArriveRequested(e, em); });
    on<QueueV2NewPatientSubmitted>(
        [this](const QueueV2NewPatientSubmitted& e, Emitter em) { return onNewPatientSubmitted(e, em); });
    on<QueueV2ArriveWithDetailsSubmitted>(
        [this](const QueueV2ArriveWithDetailsSubmitted& e, Emitter em) { return onArriveWithDetailsSubmitted(e, em); });
    on<QueueV2LinkExistingPatientAndArrive>([this](const QueueV2LinkExistingPatientAndArrive& e, Emitter em) {
        return onLinkExistingPatientAndArrive(e, em);
    });
    onSync<QueueV2NewPatientErrorDismissed>([this](const QueueV2NewPatientErrorDismissed&, Emitter em) {
        patch(em, [](QueueV2Loaded& s) { s.newPatientError.reset(); });
    });
    on<QueueV2ArriveRetryRequested>(
        [this](const QueueV2ArriveRetryRequested& e, Emitter em) { return onArriveRetryRequested(e, em); });
    onSync<QueueV2ArriveRetryDismissed>([this](const QueueV2ArriveRetryDismissed&, Emitter em) {
        patch(em, [](QueueV2Loaded& s) { s.arriveRetry.reset(); });
    });
    onSync<QueueV2WalkInDisambiguationConsumed>([this](const QueueV2WalkInDisambiguationConsumed&, Emitter em) {
        patch(em, [](QueueV2Loaded& s) { s.walkInDisambiguation.reset(); });
    });
    onSync<QueueV2ActionErrorDismissed>([this](const QueueV2ActionErrorDismissed&, Emitter em) {
        patch(em, [](QueueV2Loaded& s) { s.actionError.reset(); });
    });
    onSync<QueueV2PayErrorDismissed>([this](const QueueV2PayErrorDismissed&, Emitter em) {
        patch(em, [](QueueV2Loaded& s) { s.payError.reset(); });
    });
    onSync<QueueV2CompletedToggled>([this](const QueueV2CompletedToggled&, Emitter em) {
        patch(em, [](QueueV2Loaded& s) { s.isCompletedExpanded = !s.isCompletedExpanded; });
    });
    on<QueueV2RetryRequested>([this](const QueueV2RetryRequested&, Emitter) { return onRefresh(); });
    on<QueueV2WaitingReordered>(
        [this](const QueueV2WaitingReordered& e, Emitter em) { return onWaitingReordered(e, em); });
    onSync<QueueV2PatientInfoPatched>(
        [this](const QueueV2PatientInfoPatched& e, Emitter em) { onPatientInfoPatched(e, em); });
    // Restartable means that a new keystroke ends the handler of the one before it, whether that
    // is still in its delay or already waiting for an answer. Without it a slow answer to an older
    // text could replace the results of the newer one.
    on<QueueV2SearchChanged>([this](const QueueV2SearchChanged& e, Emitter em) { return onSearchChanged(e, em); },
                             EventHandling::Restartable);
    // An empty search supersedes the one waiting or running, whose answer
    // would otherwise open the results again after the clear.
    onSync<QueueV2SearchCleared>(
        [this](const QueueV2SearchCleared&, Emitter) { add(QueueV2SearchChanged{QString()}); });
}

QueueV2Bloc::~QueueV2Bloc() = default;

void QueueV2Bloc::onClose()
{
    // The store is told first; its stream then ends.
    disconnect_->call();
    Bloc::onClose();
    // A stream that ended by itself has already erased its own subscription in onStarted(); this
    // drops those still held.
    streams_.clear();
}

// ---- helpers ----------------------------------------------------------------

void QueueV2Bloc::patch(Emitter& emit, const std::function<void(QueueV2Loaded&)>& change)
{
    // Changes are made on a copy and emitted as a new state. Nothing happens without a loaded page
    // or once the emitter is done, so a caller that must release a mark in that case has to do it
    // outside the change, as finish() does with inFlight_.
    const QueueV2Loaded* s = loaded();
    if (!s || emit.isDone())
        return;
    QueueV2Loaded next = *s;
    change(next);
    emit(QueueV2State{std::move(next)});
}

// Claims an entry for one request and shows it as busy. False means that nothing was claimed and
// the caller must not send: there is no page, a request for this entry is already running, or the
// entry has to be listed and is not. After true the caller owes the release, or the entry stays
// blocked for later requests.
bool QueueV2Bloc::begin(qint64 entryId, Emitter& emit, const std::function<void(QueueV2Loaded&)>& change,
                        bool mustBeListed)
{
    const QueueV2Loaded* s = loaded();
    if (!s || s->mutatingIds.contains(entryId) || inFlight_.contains(entryId) || (mustBeListed && !s->entry(entryId)))
        return false;
    // The id is kept in two places on purpose: mutatingIds belongs to the state and goes with it
    // on a reload, while inFlight_ stays and fills the next fresh page.
    inFlight_.insert(entryId);
    patch(emit, [&](QueueV2Loaded& next) {
        QSet<qint64> ids = next.mutatingIds;
        ids.insert(entryId);
        next.mutatingIds = ids;
        if (change)
            change(next);
    });
    return true;
}

// Writes to the one error slot that belongs to the kind of request; an empty error clears that
// slot and leaves the others alone.
void QueueV2Bloc::setError(QueueV2Loaded& s, ErrorField field, std::optional<Failure> error) const
{
    switch (field) {
    case ErrorField::action:
        s.actionError = error;
        break;
    case ErrorField::pay:
        s.payError = error;
        break;
    case ErrorField::refund:
        s.refundError = error;
        break;
    case ErrorField::remove:
        s.removeError = error;
        break;
    case ErrorField::newPatient:
        s.newPatientError = error;
        break;
    }
}

// Ends what begin() claimed. An error goes to the given field, while success leaves an older error
// there untouched, so a caller that wants it gone clears it in begin() or in the change.
void QueueV2Bloc::finish(qint64 entryId, Emitter& emit, ErrorField field, std::optional<Failure> error,
                         const std::function<void(QueueV2Loaded&)>& change)
{
    inFlight_.remove(entryId);
    // The page may have been reloaded while the request ran. There is then no list to change, so
    // the change is dropped, and the error waits in carried_ until onStreamState() builds the next
    // page. A later error for the same field replaces the earlier one.
    if (!loaded()) {
        if (error)
            carried_[field] = *error;
        Q_EMIT entryRequestEnded(entryId, !error);
        return;
    }
    patch(emit, [&](QueueV2Loaded& s) {
        QSet<qint64> ids = s.mutatingIds;
        ids.remove(entryId);
        s.mutatingIds = ids;
        if (error)
            setError(s, field, error);
        if (change)
            change(s);
    });
    // Sent after the state has been patched, because awaitArrivedPatient() reads the entry from
    // the state as soon as it hears this.
    Q_EMIT entryRequestEnded(entryId, !error);
}

// The counterpart of finish() for walk-ins. It releases creating_ instead of an entry id, since
// the flow starts before there is an entry, and it sends no entryRequestEnded.
void QueueV2Bloc::finishWalkIn(Emitter& emit, std::optional<Failure> error,
                               const std::function<void(QueueV2Loaded&)>& change)
{
    creating_ = false;
    if (!loaded()) {
        if (error)
            carried_[ErrorField::newPatient] = *error;
        return;
    }
    patch(emit, [&](QueueV2Loaded& s) {
        s.isCreatingNewPatient = false;
        if (error)
            s.newPatientError = error;
        if (change)
            change(s);
    });
}

// ---- the page's life ----------------------------------------------------------

QCoro::Task<> QueueV2Bloc::onStarted(Emitter emit)
{
    // From here until the stream's first answer there is no loaded page, so patch() does nothing.
    // Requests that end in this gap are the reason for carried_.
    emit(QueueV2State{QueueV2Loading{}});
    const quint64 id = nextStream_++;
    // The stream may end while listen() is still running, before its subscription is stored. The
    // erase then finds nothing, and this flag keeps the finished subscription from being stored
    // afterwards, where nothing would erase it until the bloc closes.
    auto ended = std::make_shared<bool>(false);
    Subscription sub = watchQueue_->call().listen(
        [this, emit](const QueueStreamState& s) mutable { onStreamState(s, emit); },
        [emit](std::exception_ptr error) { emit(QueueV2State{QueueV2Error{failureOf(error)}}); },
        [this, id, ended] {
            *ended = true;
            streams_.erase(id);
        });
    if (!*ended)
        streams_.emplace(id, std::move(sub));
    co_return;
}

void QueueV2Bloc::onStreamState(const QueueStreamState& s, Emitter& emit)
{
    if (emit.isDone())
        return;
    if (s.status == QueueConnectionStatus::forbidden) {
        emit(QueueV2State{QueueV2ClinicForbidden{}});
        return;
    }
    // With a page on screen the stream replaces just the list, the total, the connection status
    // and the end mark. The search, the errors, the busy marks and the page number carry over from
    // the current state.
    if (const QueueV2Loaded* current = loaded()) {
        QueueV2Loaded next = *current;
        next.entries = s.entries;
        next.total = s.total;
        next.connectionStatus = s.status;
        // With 20 entries of a total of 45 there is more to load; with 45 of 45 there is not. An
        // empty queue, 0 of 0, counts as fully loaded.
        next.hasReachedEnd = s.entries.size() >= s.total;
        emit(QueueV2State{std::move(next)});
        return;
    }
    // A fresh page still shows what is in flight, and the errors of what
    // ended while there was no page.
    QueueV2Loaded next = QueueV2Loaded::fresh(s);
    next.mutatingIds = inFlight_;
    next.isCreatingNewPatient = creating_;
    for (const auto& [field, failure] : carried_)
        setError(next, field, failure);
    carried_.clear();
    emit(QueueV2State{std::move(next)});
}

QCoro::Task<> QueueV2Bloc::onRefresh()
{
    // The old watch is closed before the new start is added, so the disconnect cannot hit the new
    // one. The start emits the loading state, which means that a refresh also drops the search,
    // the open errors and the page number.
    disconnect_->call();
    add(QueueV2Started{});
    co_return;
}

QCoro::Task<> QueueV2Bloc::onNextPage(Emitter emit)
{
    const QueueV2Loaded* s = loaded();
    if (!s || s->isLoadingMore || s->hasReachedEnd)
        co_return;
    // Copied now, because the patch below emits a new state and s points into the old one.
    const int page = s->page;
    patch(emit, [](QueueV2Loaded& n) {
        n.isLoadingMore = true;
        n.loadMoreError = false;
    });
    auto loadMore = loadMore_;
    const Result<void> result = co_await loadMore->call(page + 1);
    if (emit.isDone())
        co_return;
    const bool ok = result.has_value();
    // The call returns no entries, so the end mark is worked out from the list as it stands now.
    // The page number moves on success alone: after a failed request for page 3 it is still 2, and
    // the next request asks for 3 again.
    patch(emit, [&](QueueV2Loaded& n) {
        n.isLoadingMore = false;
        n.loadMoreError = !ok;
        if (ok) {
            n.page = page + 1;
            n.hasReachedEnd = n.entries.size() >= n.total;
        }
    });
}

QCoro::Task<> QueueV2Bloc::onSearchChanged(QueueV2SearchChanged e, Emitter emit)
{
    const QString query = e.query.trimmed();
    if (query.isEmpty()) {
        patch(emit, [](QueueV2Loaded& s) { s.search = QueueSearchIdle{}; });
        co_return;
    }
    // Loading is shown before the delay, so the field reacts at once although the search itself
    // waits for a pause in typing.
    patch(emit, [](QueueV2Loaded& s) { s.search = QueueSearchLoading{}; });
    TimerSource* timers = timers_;
    co_await timers->sleep(kSearchDelay);
    if (emit.isDone())
        co_return;
    auto search = search_;
    const Result<QList<Patient>> found = co_await search->call(query);
    if (emit.isDone())
        co_return;
    patch(emit, [&](QueueV2Loaded& s) {
        if (found)
            s.search = QueueSearchResults{query, *found};
        else
            s.search = QueueSearchError{};
    });
}

void QueueV2Bloc::onPatientInfoPatched(const QueueV2PatientInfoPatched& e, Emitter& emit)
{
    // One patient can have several entries in the list, so the loop goes on after the first match.
    // Entries hold the age as text: 34 becomes "34", and a missing age becomes an empty string.
    patch(emit, [&](QueueV2Loaded& s) {
        QList<QueueEntry> entries = s.entries;
        for (QueueEntry& entry : entries) {
            if (entry.patientId != e.patientId)
                continue;
            entry = entry.copyWith({.fullName = e.fullName,
                                    .phone = e.phone,
                                    .age = e.age ? QString::number(*e.age) : QString(),
                                    .gender = e.gender});
        }
        s.entries = entries;
    });
}

// ---- entry operations ---------------------------------------------------------

namespace {

// A dialog's payment or refund is one action across its retries, whatever
// amount they send: a charge that reached the service before its answer was
// lost is answered again rather than taken twice.
QString moneyRequestText(const char* kind, qint64 entryId, quint64 dialog)
{
    // Entry 12 paid from dialog 3 gives "pay 12 3". A second try from that dialog gives the same
    // text, while a new dialog gives another. The leading word keeps a payment and a refund apart
    // when the numbers are equal.
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(kind)).arg(entryId).arg(dialog);
}

} // namespace

QCoro::Task<> QueueV2Bloc::onPay(QueueV2PayRequested e, Emitter emit)
{
    // The lambda below holds its own reference to the use case and a copy of the event, so a call
    // still running when the bloc goes away has both. onRefund() does the same.
    auto pay = pay_;
    // Named, not a temporary inside co_await (GCC 12).
    const KeyedRequest send = [pay, e](QString key) {
        return pay->call(e.entryId, e.amount, e.description, e.method, std::move(key));
    };
    QString request = moneyRequestText("pay", e.entryId, e.dialog);
    co_await runMoney(e.entryId, ErrorField::pay, std::move(request), send, emit);
}

QCoro::Task<> QueueV2Bloc::onRefund(QueueV2RefundRequested e, Emitter emit)
{
    auto refund = refund_;
    // Named, not a temporary inside co_await (GCC 12).
    const KeyedRequest send = [refund, e](QString key) {
        return refund->call(e.entryId, e.amount, e.description, e.method, std::move(key));
    };
    QString request = moneyRequestText("refund", e.entryId, e.dialog);
    co_await runMoney(e.entryId, ErrorField::refund, std::move(request), send, emit);
}

QCoro::Task<> QueueV2Bloc::runMoney(qint64 entryId, ErrorField field, QString request, KeyedRequest send,
                                    Emitter emit)
{
    // The claim comes before the key. A second tap while the first request runs is turned away
    // here, so it neither asks for a key nor sends anything. The old error of this dialog is
    // cleared in the same state that shows the entry as busy.
    if (!begin(entryId, emit, [this, field](QueueV2Loaded& s) { setError(s, field, std::nullopt); }))
        co_return;
    const QString key = moneyKeys_.keyFor(request);
    const Result<QueueEntry> answer = co_await send(key);
    if (emit.isDone())
        co_return;
    // The key holder learns the outcome, an empty value for success or the failure itself, before
    // finish() frees the entry. A retry started after that meets a key that is already settled.
    moneyKeys_.settle(request, answer ? std::nullopt : std::optional(answer.error()));
    if (answer)
        finish(entryId, emit, field, std::nullopt, [&](QueueV2Loaded& s) { s.entries = replaced(s.entries, *answer); });
    else
        finish(entryId, emit, field, answer.error());
}

QCoro::Task<> QueueV2Bloc::onEntryAction(QueueV2EntryActionRequested e, Emitter emit)
{
    if (!begin(e.entryId, emit))
        co_return;
    // A Result needs a value or a failure from the start; this one is replaced in both branches
    // below, where an action other than call completes the entry.
    Result<QueueEntry> answer = fail(Failure::unexpected());
    if (e.action == QueueV2Action::call) {
        auto call = call_;
        answer = co_await call->call(e.entryId);
    } else {
        auto complete = complete_;
        answer = co_await complete->call(e.entryId);
    }
    if (emit.isDone())
        co_return;
    if (!answer) {
        finish(e.entryId, emit, ErrorField::action, answer.error());
        co_return;
    }
    finish(e.entryId, emit, ErrorField::action, std::nullopt,
           [&](QueueV2Loaded& s) { s.entries = replaced(s.entries, *answer); });
    if (answer->patientId && analytics_) {
        auto analytics = analytics_;
        analytics->capture(QStringLiteral("patient_called"), AnalyticsProperties::patient(*answer->patientId));
    }
}

QCoro::Task<> QueueV2Bloc::onRemove(QueueV2EntryRemoveRequested e, Emitter emit)
{
    if (!begin(e.entryId, emit, [](QueueV2Loaded& s) { s.removeError.reset(); }))
        co_return;
    auto remove = remove_;
    const Result<void> answer = co_await remove->call(e.entryId);
    if (emit.isDone())
        co_return;
    // The entry being gone already is what was asked for.
    if (answer || answer.error().code == QLatin1String("QUEUE_ENTRY_NOT_FOUND")) {
        const qint64 id = e.entryId;
        finish(id, emit, ErrorField::remove, std::nullopt, [id](QueueV2Loaded& s) {
            QList<QueueEntry> entries = s.entries;
            const auto before = entries.size();
            entries.removeIf([id](const QueueEntry& x) { return x.id == id; });
            // The stream may have delivered the list without this entry while the call ran, with
            // its total already lowered. Subtracting just when an entry was really removed keeps
            // it from being counted twice: a total of 8 becomes 7 here, but a 7 from the stream
            // stays 7.
            if (entries.size() < before)
                s.total -= 1;
            s.entries = entries;
            s.removeError.reset();
        });
    } else {
        finish(e.entryId, emit, ErrorField::remove, answer.error());
    }
}

QCoro::Task<> QueueV2Bloc::onWaitingReordered(QueueV2WaitingReordered e, Emitter emit)
{
    const QueueV2Loaded* s = loaded();
    if (!s)
        co_return;
    QList<QueueEntry> waiting = s->waitingEntries();
    const int n = int(waiting.size());
    // The indexes count within the waiting entries, not the whole list, and come from a drag that
    // may be older than the current state. Those out of range are dropped, as is a move to the
    // same place.
    if (e.oldIndex < 0 || e.oldIndex >= n || e.newIndex < 0 || e.newIndex >= n || e.oldIndex == e.newIndex)
        co_return;
    const qint64 movedId = waiting.at(e.oldIndex).id;
    if (s->mutatingIds.contains(movedId) || inFlight_.contains(movedId))
        co_return;
    // The new index is the place after the entry has been taken out. Moving index 0 to 2 in A, B,
    // C, D leaves B, C, D and then gives B, C, A, D.
    QueueEntry moved = waiting.takeAt(e.oldIndex);
    waiting.insert(e.newIndex, moved);
    // Call orders count from 1, so that example yields B 1, C 2, A 3, D 4. The service is sent the
    // same count for the moved entry, newIndex + 1, which is 3.
    QHash<qint64, qint64> orders;
    for (int i = 0; i < n; ++i)
        orders.insert(waiting.at(i).id, i + 1);
    // Shows the new order at once, before the service has answered. The result needs no check,
    // since the conditions begin() would refuse were tested above with no suspension in between.
    begin(movedId, emit, [&](QueueV2Loaded& next) {
        QList<QueueEntry> entries = next.entries;
        for (QueueEntry& entry : entries) {
            if (auto it = orders.find(entry.id); it != orders.end() && isWaitingState(entry.state))
                entry = entry.copyWith({.callOrder = *it});
        }
        next.entries = entries;
    });
    auto reorder = reorder_;
    const Result<QList<QueueEntry>> answer = co_await reorder->call(movedId, e.newIndex + 1);
    if (emit.isDone())
        co_return;
    if (answer) {
        // The answer can hold several entries, and each takes its place by id. Entries it leaves
        // out keep the order set above.
        finish(movedId, emit, ErrorField::action, std::nullopt, [&](QueueV2Loaded& next) {
            QList<QueueEntry> entries = next.entries;
            for (const QueueEntry& a : *answer)
                entries = replaced(entries, a);
            next.entries = entries;
        });
        co_return;
    }
    // Without a page there is no optimistic order to undo, so no reload is asked for; finish()
    // then keeps the error for the next page.
    const bool wasLoaded = loaded() != nullptr;
    finish(movedId, emit, ErrorField::action, answer.error());
    // The optimistic order goes with a reload.
    if (wasLoaded)
        add(QueueV2RefreshRequested{});
}

// ---- check-in -----------------------------------------------------------------

QCoro::Task<Result<qint64>> QueueV2Bloc::patientFor(qint64 entryId, std::optional<int> age, QString fullName,
                                                    QString gender, QString phone)
{
    // Creating the patient and marking the arrival are two calls, and the second can fail after
    // the first has succeeded. A new try for the same entry then reuses the patient made before
    // instead of creating another.
    if (auto it = createdPatients_.find(entryId); it != createdPatients_.end()) {
        const qint64 known = *it;
        co_return known;
    }
    // The bloc may be destroyed while the call runs, so the map is reached through a guarded
    // pointer, and the use case is held by a local reference. If the bloc is gone, the id is still
    // returned but not remembered.
    QPointer<QueueV2Bloc> self(this);
    auto create = createPatient_;
    const Result<Patient> created = co_await create->call(std::move(fullName), std::move(gender), std::move(phone), age);
    if (!created)
        co_return fail(created.error());
    if (self)
        self->createdPatients_.insert(entryId, created->id);
    co_return created->id;
}

QCoro::Task<> QueueV2Bloc::onArriveRequested(QueueV2ArriveRequested e, Emitter emit)
{
    const QueueV2Loaded* s = loaded();
    if (!s || s->mutatingIds.contains(e.entryId))
        co_return;
    const QueueEntry* found = s->entry(e.entryId);
    if (!found)
        co_return;
    // A copy, because begin() emits a new state and the pointer belongs to the old one. The
    // details are also needed after that, when a patient has to be created from them.
    const QueueEntry entry = *found;
    if (!begin(e.entryId, emit, [](QueueV2Loaded& n) { n.actionError.reset(); }))
        co_return;
    if (entry.patientId) {
        co_await arriveWithPatient(e.entryId, *entry.patientId, emit);
        co_return;
    }
    const Result<qint64> patient =
        co_await patientFor(e.entryId, parsePatientAge(entry.age), entry.fullName, entry.gender, entry.phone);
    if (emit.isDone())
        co_return;
    if (!patient) {
        finish(e.entryId, emit, ErrorField::action, patient.error());
        co_return;
    }
    co_await arriveWithPatient(e.entryId, *patient, emit);
}

// The last step shared by the three arrival handlers. The caller must have claimed the entry with
// begin(); the claim is released here by finish(), whatever the answer.
QCoro::Task<> QueueV2Bloc::arriveWithPatient(qint64 entryId, qint64 patientId, Emitter emit)
{
    auto arrive = arrive_;
    const Result<QueueEntry> answer = co_await arrive->call(entryId, patientId);
    if (emit.isDone())
        co_return;
    if (answer)
        finish(entryId, emit, ErrorField::action, std::nullopt,
               [&](QueueV2Loaded& s) { s.entries = replaced(s.entries, *answer); });
    else
        finish(entryId, emit, ErrorField::action, answer.error());
}

QCoro::Task<> QueueV2Bloc::onLinkExistingPatientAndArrive(QueueV2LinkExistingPatientAndArrive e, Emitter emit)
{
    const QueueV2Loaded* s = loaded();
    if (!s || !s->entry(e.entryId))
        co_return;
    if (!begin(e.entryId, emit, [](QueueV2Loaded& n) { n.actionError.reset(); }))
        co_return;
    // Linking comes first and arriving second, under a single claim, so no other request can get
    // at the entry between the two. A failed link stops here and no arrival is sent.
    auto assign = assignPatient_;
    const Result<QueueEntry> linked = co_await assign->call(e.entryId, e.patientId);
    if (emit.isDone())
        co_return;
    if (!linked) {
        finish(e.entryId, emit, ErrorField::action, linked.error());
        co_return;
    }
    co_await arriveWithPatient(e.entryId, e.patientId, emit);
}

QCoro::Task<> QueueV2Bloc::onArriveWithDetailsSubmitted(QueueV2ArriveWithDetailsSubmitted e, Emitter emit)
{
    const QueueV2Loaded* s = loaded();
    if (!s)
        co_return;
    const QueueEntry* found = s->entry(e.entryId);
    if (!found)
        co_return;
    const QueueEntry entry = *found;
    if (!begin(e.entryId, emit, [](QueueV2Loaded& n) { n.actionError.reset(); }))
        co_return;
    // The gender comes from the dialog and the rest from the entry; no age is sent. If a patient
    // was already created for this entry, that one is used and these details are not sent.
    const Result<qint64> patient = co_await patientFor(e.entryId, std::nullopt, entry.fullName, e.gender, entry.phone);
    if (emit.isDone())
        co_return;
    if (!patient) {
        finish(e.entryId, emit, ErrorField::action, patient.error());
        co_return;
    }
    co_await arriveWithPatient(e.entryId, *patient, emit);
}

QCoro::Task<> QueueV2Bloc::onArriveRetryRequested(QueueV2ArriveRetryRequested e, Emitter emit)
{
    const QueueV2Loaded* s = loaded();
    if (!s || s->mutatingIds.contains(e.entryId) || inFlight_.contains(e.entryId))
        co_return;
    const QueueEntry* found = s->entry(e.entryId);
    const auto withoutError = [](QueueV2Loaded& n) {
        if (n.arriveRetry)
            n.arriveRetry = n.arriveRetry->withoutError();
    };
    // The entry has already left the pending state, perhaps through the stream, so there is
    // nothing left to retry. The old error is taken off and no request goes out.
    if (found && found->state != QueueEntryState::pending) {
        patch(emit, withoutError);
        co_return;
    }
    // A retry may run for an entry the list does not show (yet).
    begin(e.entryId, emit, withoutError, false);
    auto arrive = arrive_;
    const Result<QueueEntry> answer = co_await arrive->call(e.entryId, e.patientId);
    if (emit.isDone())
        co_return;
    if (answer) {
        finish(e.entryId, emit, ErrorField::action, std::nullopt,
               [&](QueueV2Loaded& n) { n.entries = replaced(n.entries, *answer); });
        co_return;
    }
    const Failure failure = answer.error();
    const qint64 entryId = e.entryId;
    const qint64 patientId = e.patientId;
    // A failure is ended by hand rather than through finish(), because it belongs in arriveRetry,
    // with the patient to try again, and not in an error field.
    inFlight_.remove(entryId);
    patch(emit, [&](QueueV2Loaded& n) {
        QSet<qint64> ids = n.mutatingIds;
        ids.remove(entryId);
        n.mutatingIds = ids;
        const QueueEntry* now = n.entry(entryId);
        // The list may have changed during the call, so the entry is looked up again. If it is no
        // longer pending, or the service says that its state does not allow an arrival, another
        // try would not help and the retry loses its error. Otherwise the new failure is stored
        // for the next try.
        const bool moveOn = (now && now->state != QueueEntryState::pending) ||
                            (failure.kind == FailureKind::Server &&
                             failure.code == QLatin1String("RESERVATION_INVALID_STATE"));
        if (moveOn) {
            if (n.arriveRetry)
                n.arriveRetry = n.arriveRetry->withoutError();
        } else {
            n.arriveRetry = QueueArriveRetry{entryId, patientId, failure};
        }
    });
    Q_EMIT entryRequestEnded(entryId, false);
}

// ---- walk-ins -----------------------------------------------------------------

QString QueueV2Bloc::nationalDigits(const QString& phone)
{
    // Brings the ways of writing one number to the same digits: "+964 770" becomes "964770" and
    // then "770", and "0770" also becomes "770". At most one prefix is taken off.
    QString digits;
    for (const QChar c : phone) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    if (digits.startsWith(QLatin1String("964")))
        return digits.mid(3);
    if (digits.startsWith(QLatin1Char('0')))
        return digits.mid(1);
    return digits;
}

bool QueueV2Bloc::samePhone(const QString& a, const QString& b) { return nationalDigits(a) == nationalDigits(b); }

QString QueueV2Bloc::normalizeName(const QString& name)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    // Trims, joins runs of white space and lowers the case, so "  Two   WORDS " becomes "two
    // words" and typing differences do not hide a duplicate.
    return name.trimmed().replace(spaces, QStringLiteral(" ")).toLower();
}

bool QueueV2Bloc::sameName(const QString& a, const QString& b) { return normalizeName(a) == normalizeName(b); }

QString QueueV2Bloc::todayString() const
{
    // The day is taken in local time from the injected clock. Month and day are padded to two
    // digits, so month 3 is written as 03.
    const QDate today = localToday(*clock_);
    return QStringLiteral("%1-%2-%3")
        .arg(today.year())
        .arg(today.month(), 2, 10, QLatin1Char('0'))
        .arg(today.day(), 2, 10, QLatin1Char('0'));
}

QCoro::Task<> QueueV2Bloc::onNewPatientSubmitted(QueueV2NewPatientSubmitted e, Emitter emit)
{
    const QueueV2Loaded* s = loaded();
    if (!s || s->isCreatingNewPatient || creating_)
        co_return;
    // Looks for the same person among the entries still open. Phone and name must both match, so
    // relatives who share a phone can each be added, and someone whose visit is done or cancelled
    // can come again. A match ends before anything is booked.
    for (const QueueEntry& entry : s->entries) {
        if (entry.state == QueueEntryState::done || entry.state == QueueEntryState::cancelled)
            continue;
        if (samePhone(entry.phone, e.phone) && sameName(entry.fullName, e.fullName)) {
            patch(emit, [](QueueV2Loaded& n) { n.newPatientError = Failure::patientAlreadyInQueue(); });
            co_return;
        }
    }
    // Set beside the flag in the state because a reload replaces the state. A second submit is
    // then still refused while the first one runs.
    creating_ = true;
    patch(emit, [](QueueV2Loaded& n) {
        n = n.copyWith({.isCreatingNewPatient = true,
                        .newPatientError = none<Failure>(),
                        .newPatientEntryId = none<qint64>(),
                        .walkInDisambiguation = none<QueueWalkInDisambiguation>()});
    });
    auto create = createReservation_;
    const QString today = todayString();
    const Result<QueueEntry> booked =
        co_await create->call(BookingSource::walkIn, today, e.doctorId, e.fullName, e.gender, std::nullopt, e.phone);
    if (emit.isDone())
        co_return;
    // The page went away during the booking. The flow stops here: a booking that succeeded stays
    // as it is, without an arrival, and a failure is carried to the next page.
    if (!loaded()) {
        finishWalkIn(emit, booked ? std::nullopt : std::optional<Failure>(booked.error()));
        co_return;
    }
    if (!booked) {
        finishWalkIn(emit, booked.error());
        co_return;
    }
    const QueueEntry entry = *booked;
    patch(emit, [&](QueueV2Loaded& n) {
        // The stream may have listed the new entry before this answer came. It is added, and the
        // total raised, just when it is missing, so the entry is neither shown nor counted twice.
        if (!n.entry(entry.id)) {
            QList<QueueEntry> entries = n.entries;
            entries.prepend(entry);
            n.entries = entries;
            n.total += 1;
        }
        n.newPatientEntryId = entry.id;
    });
    // Three ways to a patient. The booking may already carry one; a patient chosen in the dialog
    // still has to be linked; otherwise the phone is looked up first, so that a known person does
    // not get a second record.
    if (entry.patientId)
        co_await arriveWalkIn(entry, e, emit);
    else if (e.patientId)
        co_await assignKnownAndArriveWalkIn(entry.id, *e.patientId, emit);
    else
        co_await disambiguateWalkIn(entry, e, emit);
}

QCoro::Task<> QueueV2Bloc::disambiguateWalkIn(QueueEntry entry, QueueV2NewPatientSubmitted e, Emitter emit)
{
    QString digits;
    for (const QChar c : entry.phone) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    auto search = search_;
    const Result<QList<Patient>> found = co_await search->call(digits);
    if (emit.isDone())
        co_return;
    if (!loaded()) {
        finishWalkIn(emit, std::nullopt);
        co_return;
    }
    // A failed lookup cannot rule out an existing patient, so none is created. The walk-in ends
    // with an empty list of candidates and the failed mark set, and the choice is left to the
    // user.
    if (!found) {
        finishWalkIn(emit, std::nullopt, [&](QueueV2Loaded& n) {
            n.walkInDisambiguation = QueueWalkInDisambiguation{entry.id, {}, true};
        });
        co_return;
    }
    // The search may return looser matches, so the results are narrowed to the same phone. If one
    // or more remain, the walk-in ends here with the entry booked, and the arrival waits for the
    // user's choice; with none left, a new patient is created.
    QList<Patient> same;
    for (const Patient& p : *found) {
        if (samePhone(p.phone, entry.phone))
            same << p;
    }
    if (!same.isEmpty()) {
        finishWalkIn(emit, std::nullopt, [&](QueueV2Loaded& n) {
            n.walkInDisambiguation = QueueWalkInDisambiguation{entry.id, same, false};
        });
        co_return;
    }
    co_await arriveWalkIn(entry, e, emit);
}

QCoro::Task<> QueueV2Bloc::assignKnownAndArriveWalkIn(qint64 entryId, qint64 patientId, Emitter emit)
{
    auto assign = assignPatient_;
    const Result<QueueEntry> linked = co_await assign->call(entryId, patientId);
    if (emit.isDone())
        co_return;
    // The link is the step that can fail here; the entry stays booked either way. Without a page
    // the flow ends even after a successful link, and no arrival is sent.
    if (!loaded() || !linked) {
        finishWalkIn(emit, linked ? std::nullopt : std::optional<Failure>(linked.error()));
        co_return;
    }
    co_await arriveWalkInWithPatient(entryId, patientId, emit);
}

QCoro::Task<> QueueV2Bloc::arriveWalkIn(QueueEntry entry, QueueV2NewPatientSubmitted e, Emitter emit)
{
    if (entry.patientId) {
        co_await arriveWalkInWithPatient(entry.id, *entry.patientId, emit);
        co_return;
    }
    // The form may leave the gender open, and it is then sent as an empty string.
    const QString gender = e.gender.value_or(QString());
    const Result<qint64> patient = co_await patientFor(entry.id, std::nullopt, e.fullName, gender, e.phone);
    if (emit.isDone())
        co_return;
    if (!loaded() || !patient) {
        finishWalkIn(emit, patient ? std::nullopt : std::optional<Failure>(patient.error()));
        co_return;
    }
    co_await arriveWalkInWithPatient(entry.id, *patient, emit);
}

QCoro::Task<> QueueV2Bloc::arriveWalkInWithPatient(qint64 entryId, qint64 patientId, Emitter emit)
{
    auto arrive = arrive_;
    const Result<QueueEntry> answer = co_await arrive->call(entryId, patientId);
    if (emit.isDone())
        co_return;
    if (answer) {
        finishWalkIn(emit, std::nullopt, [&](QueueV2Loaded& n) {
            // The entry may be missing from the list, for example after a reload with an older
            // answer, and is then put at the top instead of being lost.
            QList<QueueEntry> entries = n.entries;
            if (n.entry(answer->id))
                entries = replaced(entries, *answer);
            else
                entries.prepend(*answer);
            n.entries = entries;
            n.newPatientError.reset();
        });
        co_return;
    }
    const Failure failure = answer.error();
    // The booking has succeeded, so the failure is not shown as an error of the form, where a new
    // submit would book again. It becomes a retry of the arrival alone, unless the entry is listed
    // and no longer pending.
    finishWalkIn(emit, std::nullopt, [&](QueueV2Loaded& n) {
        n.newPatientError.reset();
        const QueueEntry* now = n.entry(entryId);
        if (!now || now->state == QueueEntryState::pending)
            n.arriveRetry = QueueArriveRetry{entryId, patientId, failure};
    });
}

// ---- waiting for a check-in ---------------------------------------------------

namespace {

// Resumes the waiting coroutine once, from whichever callback comes first.
struct Once {
    std::coroutine_handle<> handle;
    bool fired = false;
    void fire()
    {
        if (fired)
            return;
        fired = true;
        // The handle is taken out before it is resumed, because resuming may run the coroutine to
        // its end within this call. Later callbacks find fired set and do nothing.
        if (auto h = std::exchange(handle, {}))
            h.resume();
    }
};

struct OnceAwaiter {
    std::shared_ptr<Once> once;
    // If a callback has already fired, the coroutine goes on without suspending; it would
    // otherwise wait for a call that has been used up.
    bool await_ready() const noexcept { return once->fired; }
    void await_suspend(std::coroutine_handle<> h) { once->handle = h; }
    void await_resume() const noexcept {}
};

} // namespace

// Gives the patient of an entry whose arrival is under way, or nothing if it fails or the bloc
// closes. Call it after the request has marked the entry as busy: before that it sees nothing to
// wait for and returns at once.
QCoro::Task<std::optional<qint64>> awaitArrivedPatient(QueueV2Bloc* bloc, qint64 entryId)
{
    const auto* before = bloc && !bloc->isClosed() ? std::get_if<QueueV2Loaded>(&bloc->state()) : nullptr;
    // Nothing of this entry in flight: nothing to wait for.
    if (!before || !before->mutatingIds.contains(entryId))
        co_return std::nullopt;
    QPointer<QueueV2Bloc> guard(bloc);
    auto once = std::make_shared<Once>();
    auto succeeded = std::make_shared<bool>(false);
    // Lives in the coroutine's frame and owns the three connections, so they end with it even if
    // the coroutine is dropped while it waits.
    QObject context;
    // Only this entry's own outcome counts: another entry's error, or a
    // slow answer, says nothing about this check-in.
    QObject::connect(bloc, &QueueV2Bloc::entryRequestEnded, &context,
                     [entryId, once, succeeded](qint64 id, bool ok) {
                         if (id != entryId)
                             return;
                         *succeeded = ok;
                         once->fire();
                     });
    // Closing or destroying the bloc also wakes the waiter, which could otherwise hang for good.
    // The success flag is still false then, so the result is empty.
    QObject::connect(bloc, &StateHolderBase::closedChanged, &context, [once] { once->fire(); });
    QObject::connect(bloc, &QObject::destroyed, &context, [once] { once->fire(); });
    // Named, not a temporary inside co_await (GCC 12).
    OnceAwaiter resumed{once};
    co_await resumed;
    QObject::disconnect(&context, nullptr, nullptr, nullptr);
    if (!*succeeded || !guard || guard->isClosed())
        co_return std::nullopt;
    // The state is read afresh, since the one seen before the wait is outdated. A success that
    // came while no page was loaded finds no entry here and also gives nothing.
    const auto* now = std::get_if<QueueV2Loaded>(&guard->state());
    const QueueEntry* entry = now ? now->entry(entryId) : nullptr;
    if (!entry || !entry->patientId)
        co_return std::nullopt;
    const qint64 patient = *entry->patientId;
    co_return patient;
}

} // namespace orv
