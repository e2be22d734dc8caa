/*
 * Keeps a clinic's queue in memory and streams it to a watcher: page 1 comes over REST, then
 * frames of the live channel change the list. initStream opens each attempt, handleEvent applies
 * the frames, and handleError and handleEnd decide between another attempt and a terminal state.
 * Nearly all changes end in emitState, which sends the list, total and connection status together.
 * Coroutines may outlast the store or a disconnect, so after a wait they check the shared alive
 * flag and then an epoch before touching members. connectEpoch_ moves with each attempt and each
 * disconnect, disconnectEpoch_ only with a disconnect.
 */
#include "features/queue/data/repositories/queue_repository_impl.h"

#include "core/auth/live_channel_auth.h"
#include "core/time/clock.h"
#include "core/error/transport_failure.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/services/clinic_preferences_service.h"

#include <QCoreApplication>
#include <QHash>

namespace orv {

namespace {

// The states that count towards waitingCount; an entry in any other state stays in the list but
// not in the number.
bool isWaiting(QueueEntryState s)
{
    return s == QueueEntryState::pending || s == QueueEntryState::present || s == QueueEntryState::waiting;
}

// Carries a transport error out of a connection run.
struct TransportFailure {
    Failure failure;
};

// Narrows the lifecycle changes to the moments of resuming, the only ones the reconnect controller
// is given. Without a lifecycle it returns a default stream.
Stream<bool> resumedOf(AppLifecycle* lifecycle)
{
    if (!lifecycle)
        return {};
    auto states = lifecycle->changes();
    return Stream<bool>([states](Listener<bool> l) {
        return states.listen([d = l.onData](const AppLifecycleState& s) {
            if (s == AppLifecycleState::Resumed)
                d(true);
        });
    });
}

} // namespace

QueueRepositoryImpl::QueueRepositoryImpl(std::shared_ptr<QueueRemoteDataSource> remote,
                                         std::shared_ptr<ClinicPreferencesService> preferences,
                                         std::shared_ptr<QueueWebSocketDataSource> socket,
                                         std::shared_ptr<LiveChannelAuth> auth, QueueClinicalHooks clinical,
                                         QueueStoreEnvironment environment)
    : remote_(std::move(remote)), preferences_(std::move(preferences)), socket_(std::move(socket)),
      auth_(std::move(auth)), clinical_(std::move(clinical)),
      env_(std::move(environment))
{
    // The controller decides when to connect; this class supplies how, through initStream, and how
    // to tear down, through dropConnection. Both callbacks capture this, so the destructor stops
    // the controller first.
    SocketReconnectController::Environment rc;
    rc.timers = env_.timers;
    rc.random = env_.random;
    if (env_.connectivity)
        rc.connectivity = env_.connectivity->changes();
    rc.resumed = resumedOf(env_.lifecycle);
    reconnect_ = std::make_unique<SocketReconnectController>([this] { return initStream(); },
                                                             [this] { return dropConnection(); }, std::move(rc));
}

QueueRepositoryImpl::~QueueRepositoryImpl()
{
    *alive_ = false;
    // The flag is already false here, so a coroutine resumed later leaves before it reads a
    // member. The coroutines hold their own shared copy of the flag, which therefore outlives the
    // store.
    reconnect_->stop();
    subscription_.cancel();
}

int QueueRepositoryImpl::waitingCount() const
{
    return int(std::count_if(entries_.begin(), entries_.end(), [](const QueueEntry& e) { return isWaiting(e.state); }));
}

// Without a watcher, before watchQueue or after disconnect, only the waiting count goes out.
void QueueRepositoryImpl::emitState()
{
    if (controller_)
        controller_->add(QueueStreamState{entries_, total_, connection_});
    waiting_.add(waitingCount());
}

// An error raised while no one watches the queue is dropped, not stored for the next watcher.
void QueueRepositoryImpl::addError(const Failure& failure)
{
    if (controller_)
        controller_->addError(std::make_exception_ptr(failure));
}

// The controller must exist before start(), because the first attempt can run at once and reports
// through it. A second call replaces the controller of the first.
Stream<QueueStreamState> QueueRepositoryImpl::watchQueue()
{
    controller_ = std::make_unique<StreamController<QueueStreamState>>();
    auto stream = controller_->stream();
    reconnect_->start();
    return stream;
}

// One attempt: token, page 1, token again, channel. Page 1 is shown before the channel opens, so
// the list appears even if the channel then fails. Transport errors and unexpected exceptions meet
// in the tail after the try block, which schedules the next attempt; the early returns skip that
// tail.
QCoro::Task<> QueueRepositoryImpl::initStream()
{
    // Taking a new number makes any older run still waiting leave at its next check, so two runs
    // never both open a channel.
    const quint64 epoch = ++connectEpoch_;
    auto alive = alive_;
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId) {
        // From watchQueue this runs before its caller has listened, and a
        // missing clinic needs no wait: the error goes out on the next turn
        // of the event loop, else no one would hear it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, alive] {
                if (*alive)
                    addError(Failure::noClinicSelected());
            },
            Qt::QueuedConnection);
        co_return;
    }
    auto auth = auth_;
    try {
        const StoredToken token = co_await auth->tokenForAttempt();
        // The alive flag is tested first: once the store is destroyed, reading connectEpoch_
        // itself would be invalid.
        if (!*alive || epoch != connectEpoch_)
            co_return;
        if (!token.isPresent()) {
            token.isAbsent() ? noToken() : unreadableToken(token.failure());
            co_return;
        }
        auto page = co_await remote_->fetchPage(*clinicId, 1);
        // A disconnect or a newer run came while page 1 was on its way: its
        // list may be another clinic's, and its channel nobody's.
        if (!*alive || epoch != connectEpoch_)
            co_return;
        // Thrown rather than handled here, so that a failed page takes the same path to the
        // reconnect as other failures. The old entries are still in place at this point and stay
        // shown.
        if (!page)
            throw TransportFailure{mapTransportError(page.error())};
        entries_.clear();
        qint64 hidden = 0;
        for (const QueueEntryModel& m : page->results) {
            if (gone(m.id))
                ++hidden;
            else
                entries_ << QueueEntryModelMapper::toEntity(m);
        }
        // The service still counts entries known here to be gone: a total of 40 with 2 of them on
        // this page gives 38. The floor of 0 covers a total smaller than the hidden rows.
        total_ = std::max<qint64>(0, page->total - hidden);
        emitState();

        // Page 1 may have renewed an expired token: the channel takes the
        // one stored now, not the one read before.
        const StoredToken current = co_await auth->tokenForAttempt();
        if (!*alive || epoch != connectEpoch_)
            co_return;
        if (!current.isPresent()) {
            current.isAbsent() ? noToken() : unreadableToken(current.failure());
            co_return;
        }
        HttpHeaders headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + current.token()}};
        QueueEventStream events = socket_->connect(env_.socketAddress(*clinicId), headers);
        // Events arrive on later turns of the event loop, so cancelling here, in the same turn as
        // connect, keeps the end of a replaced connection from reaching handleEnd as if the new
        // one had dropped.
        subscription_.cancel();
        const qint64 clinic = *clinicId;
        subscription_ = events.listen({.onEvent = [this, clinic](const QueueSocketEvent& e) { handleEvent(e, clinic); },
                                       .onError = [this](std::exception_ptr e) { handleError(e); },
                                       .onDone = [this] { handleEnd(); }});
        // Set once listening starts, without waiting for a first frame. handleEnd acts only in
        // this state, so a channel that fails to open is also picked up there.
        connection_ = QueueConnectionStatus::connected;
        emitState();
        co_return;
    } catch (const TransportFailure& t) {
        addError(t.failure);
    } catch (...) {
        addError(Failure::unexpected());
    }
    if (!*alive)
        co_return;
    // The list is left as it was; only the status tells the watcher that it may be out of date.
    connection_ = QueueConnectionStatus::reconnecting;
    emitState();
    reconnect_->scheduleReconnect();
}

// A missing token is final: the state and error go out first, then the controller is marked
// terminal and the session ended. signOut is not awaited; its coroutine runs on by itself.
void QueueRepositoryImpl::noToken()
{
    connection_ = QueueConnectionStatus::unauthorized;
    emitState();
    addError(Failure::noToken());
    reconnect_->markTerminal();
    signOut(QStringLiteral("queue found no token"));
}

// A token that could not be read may be readable later, so unlike a missing one it leads to
// another attempt and leaves the session alone.
void QueueRepositoryImpl::unreadableToken(const Failure& failure)
{
    addError(failure);
    connection_ = QueueConnectionStatus::reconnecting;
    emitState();
    reconnect_->scheduleReconnect();
}

// Cancels before closing, so that the end caused by our own disconnect is not taken for a lost
// connection. Entries and epochs stay untouched: the list remains visible between attempts.
QCoro::Task<> QueueRepositoryImpl::dropConnection()
{
    subscription_.cancel();
    socket_->disconnect();
    co_return;
}

// handleError moves the status away from connected for codes it settles itself, so the end that
// follows such an error stops at this check instead of scheduling a second attempt.
void QueueRepositoryImpl::handleEnd()
{
    if (connection_ != QueueConnectionStatus::connected)
        return;
    connection_ = QueueConnectionStatus::reconnecting;
    emitState();
    reconnect_->scheduleReconnect();
}

void QueueRepositoryImpl::handleError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const QueueWebSocketAuthExpired&) {
        // Counts refusals with no event between them: the first makes it 1, the second 2, and the
        // third finds 2 and signs out. handleEvent sets it back to 0.
        if (authRetries_ < 2) {
            ++authRetries_;
            connection_ = QueueConnectionStatus::reconnecting;
            emitState();
            // This path starts its own new attempt, so the refused connection must not report
            // anything more.
            subscription_.cancel();
            reinitialiseAfterAuthExpired();
        } else {
            connection_ = QueueConnectionStatus::unauthorized;
            emitState();
            reconnect_->markTerminal();
            signOut(QStringLiteral("queue channel refused the session three times (4001)"));
        }
    } catch (const QueueWebSocketClinicForbidden&) {
        // The status changes before the stream's end arrives, so handleEnd does nothing. The
        // stored clinic preferences are cleared as well, since retrying with the same clinic would
        // meet the same refusal.
        connection_ = QueueConnectionStatus::forbidden;
        emitState();
        reconnect_->markTerminal();
        (void)preferences_->clear();
    } catch (...) {
        // The end of the stream follows; the end handler acts.
    }
}

QCoro::Task<> QueueRepositoryImpl::reinitialiseAfterAuthExpired()
{
    // REST may still take the token the channel refused, so page 1 would not
    // renew it: renew first, and the next attempt opens with the new one.
    auto alive = alive_;
    auto auth = auth_;
    // Reads the epoch without moving it: if another attempt or a disconnect comes during the
    // renewal, this one gives way.
    const quint64 epoch = connectEpoch_;
    // The outcome does not decide anything here; initStream asks for the token again and handles a
    // missing or unreadable one.
    const bool renewed = co_await auth->renewRefused();
    (void)renewed;
    if (!*alive || epoch != connectEpoch_)
        co_return;
    co_await initStream();
}

// Takes the reason by value, because the callers do not wait and their strings are gone before the
// sign-out ends.
QCoro::Task<> QueueRepositoryImpl::signOut(QString reason)
{
    // Kept by the frame: the store may go while the sign-out runs.
    auto auth = auth_;
    auto ending = auth->endSession(std::move(reason));
    co_await std::move(ending);
}

void QueueRepositoryImpl::removeId(qint64 id)
{
    // The total counts pages not loaded yet: it moves by what changed.
    const qsizetype removed = entries_.removeIf([id](const QueueEntry& e) { return e.id == id; });
    // With a total of 40, removing a loaded entry gives 39, while an id not loaded removes no row
    // and leaves 40.
    total_ = std::max<qint64>(0, total_ - removed);
    // Tells a fetchAndAddEntry still waiting for this id to drop its answer.
    if (auto it = fetching_.find(id); it != fetching_.end())
        *it = true;
}

// The channel has now confirmed the removal, so the id leaves removed_, which blocks updates, and
// enters frameRemoved_, which a later update may lift.
void QueueRepositoryImpl::removedByFrame(qint64 id)
{
    removed_.remove(id);
    frameRemoved_.insert(id);
    removeId(id);
    emitState();
}

// Compares text with today's local date as yyyy-MM-dd, so an empty date counts as another day.
// Without a clock no entry is turned away.
bool QueueRepositoryImpl::ofAnotherDay(const QString& date) const
{
    return env_.clock && date != localToday(*env_.clock).toString(Qt::ISODate);
}

// Applies one update: ignored if removed here, taken out if of another day, merged if known, else
// appended. The frame has no payment, so what is known about it must come from the old row.
void QueueRepositoryImpl::upsert(const QueueSocketEntry& entry, qint64 clinicId)
{
    // Removed here: a frame sent before the removal does not bring it back.
    if (removed_.contains(entry.id))
        return;
    // The channel's later word on an entry it removed brings it back.
    frameRemoved_.remove(entry.id);
    // A booking of another day, or one moved away from today, is not in this queue.
    if (ofAnotherDay(entry.date)) {
        removeId(entry.id);
        emitState();
        return;
    }
    for (QueueEntry& old : entries_) {
        if (old.id != entry.id)
            continue;
        // Saved before the assignment below, which replaces the whole entry and would lose both
        // flags.
        const bool read = old.paymentRead;
        const bool readFailed = old.paymentReadFailed;
        // Arrival and vitals fall back to the old values when the frame leaves them out, so a
        // shorter frame does not erase them.
        old = entry.toEntity(entry.arrivedAt ? entry.arrivedAt : old.arrivedAt, clinicId, old.payment,
                             entry.requiresVitals.value_or(old.requiresVitals));
        old.paymentRead = read;
        old.paymentReadFailed = readFailed;
        emitState();
        return;
    }
    QueueEntry added = entry.toEntity(entry.arrivedAt, clinicId, std::nullopt, entry.requiresVitals.value_or(false));
    // Marked unread so that readUnreadPayments picks it up; an empty payment here means not known
    // yet, not unpaid.
    added.paymentRead = false;
    entries_ << added;
    total_ += 1;
    emitState();
    readUnreadPayments(clinicId);
}

void QueueRepositoryImpl::readUnreadPayments(qint64 clinicId)
{
    // Ids are collected first because readPayment runs at once up to its first wait and changes
    // readingPayment_, which the loop above consults.
    QList<qint64> unread;
    for (const QueueEntry& e : entries_) {
        if (!e.paymentRead && !readingPayment_.contains(e.id))
            unread << e.id;
    }
    for (const qint64 id : unread)
        readPayment(clinicId, id);
}

// The channel carries no payment: the entry's own answer tells whether it is paid.
QCoro::Task<> QueueRepositoryImpl::readPayment(qint64 clinicId, qint64 id)
{
    auto alive = alive_;
    const quint64 epoch = disconnectEpoch_;
    // Marks the read as running, so snapshots and new entries arriving meanwhile do not ask for
    // the same id again.
    readingPayment_.insert(id);
    std::optional<QueueEntry> fetched;
    try {
        auto answer = co_await remote_->fetchSingleEntry(clinicId, id);
        if (answer)
            fetched = QueueEntryModelMapper::toEntity(*answer);
    } catch (...) {
    }
    // The id is not taken out of readingPayment_ on this path: disconnect has already cleared the
    // set, and a mark found now could belong to a read of the next session.
    if (!*alive || epoch != disconnectEpoch_)
        co_return;
    readingPayment_.remove(id);
    if (!fetched) {
        // Unread stays unread, shown as failed, and is asked again.
        for (QueueEntry& e : entries_) {
            // Only the first failure changes what is shown, so repeated failures do not send the
            // same state again.
            if (e.id == id && !e.paymentRead && !e.paymentReadFailed) {
                e.paymentReadFailed = true;
                emitState();
            }
        }
        // One retry waits per id, whoever else asks meanwhile.
        if (env_.timers && env_.random && !paymentRetryWaiting_.contains(id)) {
            paymentRetryWaiting_.insert(id);
            // The first failure waits about the base delay, with jitter; the step after it is
            // stored for the next failure. A successful read drops the stored step, so a later
            // failure starts from the base again.
            const int backoff = paymentBackoff_.value(id, SocketReconnectController::kBaseDelayMs);
            paymentBackoff_.insert(id, SocketReconnectController::nextBackoff(backoff));
            readPaymentLater(clinicId, id, SocketReconnectController::delayWithJitter(backoff, *env_.random));
        }
        co_return;
    }
    paymentBackoff_.remove(id);
    for (QueueEntry& e : entries_) {
        // The entry may have been removed or already settled by another answer during the wait;
        // then the fetched payment is discarded.
        if (e.id == id && !e.paymentRead) {
            e.payment = fetched->payment;
            e.paymentRead = true;
            e.paymentReadFailed = false;
            emitState();
            co_return;
        }
    }
}

QCoro::Task<> QueueRepositoryImpl::readPaymentLater(qint64 clinicId, qint64 id, std::chrono::milliseconds delay)
{
    auto alive = alive_;
    const quint64 epoch = disconnectEpoch_;
    TimerSource* timers = env_.timers;
    co_await timers->sleep(delay);
    if (!*alive || epoch != disconnectEpoch_)
        co_return;
    // Cleared before the new read, so that if that read fails too it can schedule the next retry.
    paymentRetryWaiting_.remove(id);
    // A read already under way will schedule its own retry if it fails.
    if (readingPayment_.contains(id))
        co_return;
    // The entry may have left the queue during the delay, and then there is nothing left to ask
    // for.
    const bool unread = std::any_of(entries_.cbegin(), entries_.cend(),
                                    [id](const QueueEntry& e) { return e.id == id && !e.paymentRead; });
    if (unread)
        co_await readPayment(clinicId, id);
}

// Applies one event of the channel. clinicId is the clinic the channel was opened for, fixed when
// listening began, not the one selected now.
void QueueRepositoryImpl::handleEvent(const QueueSocketEvent& event, qint64 clinicId)
{
    // Any event shows that the channel accepted the token, so earlier refusals no longer count.
    authRetries_ = 0;
    reconnect_->onHealthyFrame();
    if (const auto* snapshot = std::get_if<QueueSnapshotEvent>(&event)) {
        if (clinical_.refreshQuietly)
            clinical_.refreshQuietly();
        struct Kept {
            std::optional<Payment> payment;
            bool paymentRead = true;
            bool paymentReadFailed = false;
            bool requiresVitals = false;
            std::optional<QDateTime> arrivedAt;
        };
        // Snapshot entries lack payment and may lack arrival or vitals, so these are set aside by
        // id before the list is rebuilt.
        QHash<qint64, Kept> kept;
        for (const QueueEntry& e : entries_)
            kept.insert(e.id, Kept{e.payment, e.paymentRead, e.paymentReadFailed, e.requiresVitals, e.arrivedAt});
        entries_.clear();
        QSet<qint64> stillListed;
        for (const QueueSocketEntry& s : snapshot->entries) {
            // Skipped before the removed_ check, so a cancelled entry does not count as still
            // listed.
            if (s.state == QLatin1String("cancelled") || ofAnotherDay(s.date))
                continue;
            if (removed_.contains(s.id)) {
                stillListed.insert(s.id);
                continue;
            }
            frameRemoved_.remove(s.id);
            const auto old = kept.find(s.id);
            const bool known = old != kept.end();
            entries_ << s.toEntity(s.arrivedAt ? s.arrivedAt : (known ? old->arrivedAt : std::nullopt), clinicId,
                                   known ? old->payment : std::nullopt,
                                   s.requiresVitals.value_or(known && old->requiresVitals));
            // An entry not known before becomes unread, and readUnreadPayments below asks for it;
            // a known one keeps its state and is not asked again if already read.
            entries_.last().paymentRead = known && old->paymentRead;
            entries_.last().paymentReadFailed = known && old->paymentReadFailed;
        }
        // Forgets the removals the snapshot confirms: with 5 and 9 removed here and only 9 still
        // listed, 9 stays hidden and 5 is dropped from the set.
        removed_ = stillListed;
        // A snapshot is taken as the whole queue, so the total is the number of rows kept, not a
        // page's figure.
        total_ = entries_.size();
        emitState();
        readUnreadPayments(clinicId);
    } else if (const auto* update = std::get_if<QueueUpdateEvent>(&event)) {
        // A completed patient stays for the day, as the snapshot keeps them.
        if (update->entry.state == QLatin1String("cancelled")) {
            removedByFrame(update->entry.id);
        } else {
            upsert(update->entry, clinicId);
        }
    } else if (const auto* removed = std::get_if<QueueRemoveEvent>(&event)) {
        removedByFrame(removed->id);
    } else if (const auto* payment = std::get_if<QueuePaymentUpdatedEvent>(&event)) {
        // Without this check a late payment for a removed entry would reach the fetch below and
        // ask for the entry again.
        if (gone(payment->id))
            return;
        for (QueueEntry& e : entries_) {
            if (e.id == payment->id) {
                e = e.copyWith({.payment = payment->payment});
                emitState();
                return;
            }
        }
        fetchAndAddEntry(clinicId, payment->id);
    } else if (const auto* vitals = std::get_if<QueueVitalsUpdatedEvent>(&event)) {
        // The frame names a patient, not an entry, so every matching row is cleared, and the
        // watcher hears of it once.
        bool changed = false;
        for (QueueEntry& e : entries_) {
            if (e.patientId == vitals->patientId && e.requiresVitals) {
                e = e.copyWith({.requiresVitals = false});
                changed = true;
            }
        }
        if (changed)
            emitState();
    } else if (const auto* clinical = std::get_if<QueueClinicalDataUpdatedEvent>(&event)) {
        if (clinical_.onPatientInvalidated)
            clinical_.onPatientInvalidated(clinical->patientId);
    }
}

// Brings in an entry that a payment frame named but the list does not hold.
QCoro::Task<> QueueRepositoryImpl::fetchAndAddEntry(qint64 clinicId, qint64 id)
{
    auto alive = alive_;
    const quint64 epoch = disconnectEpoch_;
    // Starts as false; removeId turns it true. This also catches an entry moved to another day,
    // which upsert takes out without recording it in removed_ or frameRemoved_.
    fetching_.insert(id, false);
    std::optional<QueueEntry> fetched;
    try {
        auto answer = co_await remote_->fetchSingleEntry(clinicId, id);
        if (answer)
            fetched = QueueEntryModelMapper::toEntity(*answer);
    } catch (...) {
    }
    if (!*alive)
        co_return;
    const bool removedMeanwhile = fetching_.take(id);
    // A patient removed during the fetch does not come back.
    if (!fetched || removedMeanwhile || epoch != disconnectEpoch_ || fetched->state == QueueEntryState::cancelled ||
        gone(id) || ofAnotherDay(fetched->date))
        co_return;
    // The entry may have come by another way during the fetch. Its old row is then replaced and a
    // total of 12 stays 12; otherwise it becomes 13.
    if (entries_.removeIf([id](const QueueEntry& e) { return e.id == id; }) == 0)
        total_ += 1;
    entries_ << *fetched;
    emitState();
}

// Appends a further page to the list. Rows already present win over the page's copy, since frames
// may have changed them after the page was made.
QCoro::Task<Result<void>> QueueRepositoryImpl::loadMore(int page)
{
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    auto alive = alive_;
    const quint64 epoch = disconnectEpoch_;
    try {
        auto answer = co_await remote_->fetchPage(*clinicId, page);
        if (!answer)
            co_return fail(mapTransportError(answer.error()));
        // The list now belongs to another session or to none, so the page is dropped without an
        // error.
        if (!*alive || epoch != disconnectEpoch_)
            co_return {};
        QSet<qint64> seen;
        for (const QueueEntry& e : entries_)
            seen.insert(e.id);
        qint64 hidden = 0;
        for (const QueueEntryModel& m : answer->results) {
            // One row per id, also when a page repeats one.
            if (seen.contains(m.id))
                continue;
            seen.insert(m.id);
            if (gone(m.id))
                ++hidden;
            else
                entries_ << QueueEntryModelMapper::toEntity(m);
        }
        // As page 1: what is known gone is not counted.
        total_ = std::max<qint64>(0, answer->total - hidden);
        emitState();
        co_return {};
    } catch (...) {
        co_return fail(Failure::unexpected());
    }
}

// Common path of the entry actions: sends the request for the selected clinic, puts the answered
// entry in the list and returns it. The caller gets the entry even when the list may no longer be
// changed.
QCoro::Task<Result<QueueEntry>> QueueRepositoryImpl::runAction(const EntryRequest& request)
{
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    auto alive = alive_;
    const quint64 epoch = disconnectEpoch_;
    try {
        auto answer = co_await request(*clinicId);
        if (!answer)
            co_return fail(mapTransportError(answer.error()));
        QueueEntry entry = QueueEntryModelMapper::toEntity(*answer);
        // Only a watched list of the same session takes the answer, and an entry removed during
        // the request is not put back.
        if (*alive && controller_ && epoch == disconnectEpoch_ && !gone(entry.id)) {
            auto it = std::find_if(entries_.begin(), entries_.end(), [&](const QueueEntry& e) { return e.id == entry.id; });
            if (it != entries_.end())
                *it = entry;
            else
                entries_ << entry;
            emitState();
        }
        co_return entry;
    } catch (const JsonFormatError&) {
        co_return fail(Failure::invalidResponse());
    } catch (...) {
        co_return fail(Failure::unexpected());
    }
}

// The request owns a copy of the remote pointer and the arguments, so it does not depend on the
// store while waiting. It lives in this coroutine's frame until runAction, which takes it by
// reference, has finished.
QCoro::Task<Result<QueueEntry>> QueueRepositoryImpl::pay(qint64 entryId, qint64 amount, QString description,
                                                         PaymentMethod method, QString idempotencyKey)
{
    auto remote = remote_;
    // Named, not a temporary inside co_await (GCC 12).
    const EntryRequest request = [remote, entryId, amount, description, method, idempotencyKey](qint64 clinic) {
        return remote->pay(clinic, entryId, amount, description, method, idempotencyKey);
    };
    co_return co_await runAction(request);
}

QCoro::Task<Result<QueueEntry>> QueueRepositoryImpl::refund(qint64 entryId, qint64 amount, QString description,
                                                            PaymentMethod method, QString idempotencyKey)
{
    auto remote = remote_;
    // Named, not a temporary inside co_await (GCC 12).
    const EntryRequest request = [remote, entryId, amount, description, method, idempotencyKey](qint64 clinic) {
        return remote->refund(clinic, entryId, amount, description, method, idempotencyKey);
    };
    co_return co_await runAction(request);
}

QCoro::Task<Result<QueueEntry>> QueueRepositoryImpl::call(qint64 entryId)
{
    auto remote = remote_;
    // Named, not a temporary inside co_await (GCC 12).
    const EntryRequest request = [remote, entryId](qint64 clinic) { return remote->call(clinic, entryId); };
    co_return co_await runAction(request);
}

// If the answered state is not one isWaiting accepts, the waiting count drops as soon as runAction
// emits.
QCoro::Task<Result<QueueEntry>> QueueRepositoryImpl::complete(qint64 entryId)
{
    auto remote = remote_;
    // Named, not a temporary inside co_await (GCC 12).
    const EntryRequest request = [remote, entryId](qint64 clinic) { return remote->complete(clinic, entryId); };
    co_return co_await runAction(request);
}

QCoro::Task<Result<QueueEntry>> QueueRepositoryImpl::arrive(qint64 entryId, qint64 patientId)
{
    auto remote = remote_;
    // Named, not a temporary inside co_await (GCC 12).
    const EntryRequest request = [remote, entryId, patientId](qint64 clinic) { return remote->arrive(clinic, entryId, patientId); };
    co_return co_await runAction(request);
}

QCoro::Task<Result<QueueEntry>> QueueRepositoryImpl::assignPatient(qint64 entryId, qint64 patientId)
{
    auto remote = remote_;
    // Named, not a temporary inside co_await (GCC 12).
    const EntryRequest request = [remote, entryId, patientId](qint64 clinic) { return remote->assignPatient(clinic, entryId, patientId); };
    co_return co_await runAction(request);
}

// Removes the entry at the service first and from the list only after the answer, so a failed
// request leaves the row in place.
QCoro::Task<Result<void>> QueueRepositoryImpl::remove(qint64 entryId)
{
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    auto alive = alive_;
    const quint64 epoch = disconnectEpoch_;
    try {
        auto answer = co_await remote_->remove(*clinicId, entryId);
        // An entry the service no longer has is removed as asked.
        if (!answer) {
            Failure failure = mapTransportError(answer.error());
            if (failure.code != QLatin1String("QUEUE_ENTRY_NOT_FOUND"))
                co_return fail(std::move(failure));
        }
        // Gone at once, and kept hidden until the channel says so too: a
        // frame or page sent before the removal would bring the patient back.
        if (*alive && controller_ && epoch == disconnectEpoch_) {
            removed_.insert(entryId);
            removeId(entryId);
            emitState();
        }
        co_return {};
    } catch (...) {
        co_return fail(Failure::unexpected());
    }
}

// Returns the service's reordered entries and copies their new values into the loaded rows.
QCoro::Task<Result<QList<QueueEntry>>> QueueRepositoryImpl::reorder(qint64 entryId, qint64 callOrder)
{
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    auto alive = alive_;
    const quint64 epoch = disconnectEpoch_;
    try {
        auto answer = co_await remote_->reorder(*clinicId, entryId, callOrder);
        if (!answer)
            co_return fail(mapTransportError(answer.error()));
        QList<QueueEntry> ordered;
        QHash<qint64, qsizetype> index;
        for (const QueueEntryModel& m : *answer) {
            QueueEntry e = QueueEntryModelMapper::toEntity(m);
            // A repeated id keeps its first position but takes the last values: ids 4, 7, 4 give
            // two rows, the second 4 standing before 7.
            if (auto it = index.find(e.id); it != index.end()) {
                ordered[*it] = std::move(e);
            } else {
                index.insert(e.id, ordered.size());
                ordered << std::move(e);
            }
        }
        if (*alive && epoch == disconnectEpoch_) {
            // Rows are refreshed where they stand: their positions in entries_ do not change, and
            // ids not loaded are not added.
            for (QueueEntry& e : entries_) {
                if (auto it = index.find(e.id); it != index.end())
                    e = ordered.at(*it);
            }
            emitState();
        }
        co_return ordered;
    } catch (const JsonFormatError&) {
        co_return fail(Failure::invalidResponse());
    } catch (...) {
        co_return fail(Failure::unexpected());
    }
}

// Ends the session and resets the store, so that the next watchQueue starts empty.
void QueueRepositoryImpl::disconnect()
{
    // Both epochs move before anything else, so requests still on their way find a mismatch and
    // leave the cleared state alone.
    ++connectEpoch_;
    ++disconnectEpoch_;
    reconnect_->stop();
    subscription_.cancel();
    socket_->disconnect();
    // Moving the controller out leaves controller_ empty, which stops emitState and addError from
    // reaching the old watcher.
    auto watched = std::move(controller_);
    entries_.clear();
    fetching_.clear();
    removed_.clear();
    frameRemoved_.clear();
    readingPayment_.clear();
    paymentBackoff_.clear();
    paymentRetryWaiting_.clear();
    total_ = 0;
    connection_ = QueueConnectionStatus::reconnecting;
    authRetries_ = 0;
    // The waiting count has its own stream, which outlives the session and must be told that the
    // queue is now empty.
    waiting_.add(0);
    // Last, so that a watcher told of the end finds the store already reset.
    if (watched)
        watched->close();
}

// A new listener first gets the current count, then the changes, so it need not wait for the next
// event.
Stream<int> QueueRepositoryImpl::watchWaitingCount()
{
    auto counts = waiting_.stream();
    std::weak_ptr<bool> alive = alive_;
    return Stream<int>([this, counts, alive](Listener<int> l) {
        // Both tests are needed: a coroutine may still hold the flag after the store is gone, so
        // the pointer can lock while its value is already false.
        if (auto a = alive.lock(); a && *a)
            l.onData(waitingCount());
        return counts.listen(l.onData);
    });
}

} // namespace orv
