/*
 * Keeps the notification list in step with the sign-in state. Two lists lie behind the shown
 * items: rest_ from the REST load and live_ from the channel, joined by merged() whenever a
 * handler emits new items. Sign-in starts the channel subscription, and sign-out stops it and
 * empties both lists. Read marks are applied locally first and then replaced by the service's
 * answer. Both transitions raise session_, and a coroutine compares it after its awaits so that an
 * answer from an earlier session changes nothing.
 */
#include "features/notifications/presentation/bloc/notifications_bloc.h"

#include "core/services/auth_status_notifier.h"
#include "core/time/clock.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace orv {

int NotificationsState::unreadCount() const
{
    return int(std::count_if(items.cbegin(), items.cend(), [](const AppNotification& n) { return n.isUnread(); }));
}

NotificationsBloc::NotificationsBloc(std::shared_ptr<GetNotificationsUseCase> getNotifications,
                                     std::shared_ptr<MarkNotificationReadUseCase> markRead,
                                     std::shared_ptr<WatchNotificationsUseCase> watch,
                                     std::shared_ptr<StopNotificationsUseCase> stop,
                                     std::shared_ptr<AuthStatusNotifier> status, const Clock& clock, QObject* parent)
    : Bloc(NotificationsState{}, parent), get_(std::move(getNotifications)), markRead_(std::move(markRead)),
      watch_(std::move(watch)), stop_(std::move(stop)), status_(std::move(status)), clock_(&clock)
{
    onSync<NotificationsStarted>([this](const NotificationsStarted&, Emitter) { onStarted(); });
    onSync<NotificationsStopped>([this](const NotificationsStopped&, Emitter em) { onStopped(em); });
    on<NotificationsLoadRequested>([this](const NotificationsLoadRequested&, Emitter em) { return onLoad(em); });
    on<NotificationMarkReadRequested>(
        [this](const NotificationMarkReadRequested& e, Emitter em) { return onMarkRead(e.id, em); });
    on<NotificationsMarkAllReadRequested>(
        [this](const NotificationsMarkAllReadRequested&, Emitter em) { return onMarkAll(em); });
    onSync<NotificationsSnapshotArrived>(
        [this](const NotificationsSnapshotArrived& e, Emitter em) { onSnapshot(e.notifications, em); });
    onSync<NotificationsLiveArrived>(
        [this](const NotificationsLiveArrived& e, Emitter em) { onLive(e.notification, em); });

    // Changes are turned into events instead of being handled here, so they run through the bloc's
    // own handlers.
    authSub_ = status_->changes().listen([this](bool signedIn) {
        if (signedIn)
            add(NotificationsStarted{});
        else
            add(NotificationsStopped{});
    });
    // A user who was signed in before the bloc existed is picked up here, without waiting for a
    // change.
    if (status_->isAuthenticated())
        add(NotificationsStarted{});
}

NotificationsBloc::~NotificationsBloc() = default;

void NotificationsBloc::onClose()
{
    // Both subscriptions go before the channel is stopped, so the ending stream no longer reaches
    // a closing bloc.
    authSub_ = {};
    events_ = {};
    stop_->call();
    Bloc::onClose();
}

QDateTime NotificationsBloc::localNow() const
{
    return clock_->now().toLocalTime();
}

// The live copy wins over the REST copy of the same id. With rest_ holding 5, 4 and live_ holding
// 6, 5, the live 5 replaces index 0, 6 is appended at index 2, and the result is sorted newest
// first.
QList<AppNotification> NotificationsBloc::merged() const
{
    QList<AppNotification> out = rest_;
    QHash<qint64, qsizetype> at;
    for (qsizetype i = 0; i < out.size(); ++i)
        at.insert(out[i].id, i);
    for (const auto& n : live_) {
        if (const auto it = at.constFind(n.id); it != at.constEnd()) {
            out[*it] = n;
        } else {
            // Recording the new index makes a second live entry with this id replace the first
            // instead of appearing twice.
            at.insert(n.id, out.size());
            out.append(n);
        }
    }
    // Stable, so entries with equal creation times keep their merged order and do not swap between
    // emits.
    std::stable_sort(out.begin(), out.end(),
                     [](const AppNotification& a, const AppNotification& b) { return a.createdAt > b.createdAt; });
    return out;
}

NotificationsState NotificationsBloc::withItems(const Emitter& emit) const
{
    // Starts from the current state, so status, error and the arrival fields survive a change of
    // items.
    NotificationsState next = emit.state();
    next.items = merged();
    return next;
}

void NotificationsBloc::onStarted()
{
    ++session_;
    // Dropped first because the assignment below evaluates its right side before releasing the old
    // value; otherwise two listeners would exist for a moment.
    events_ = {};
    events_ = watch_->call().listen([this](const NotificationEvent& event) {
        if (const auto* snapshot = std::get_if<NotificationSnapshot>(&event))
            add(NotificationsSnapshotArrived{snapshot->notifications});
        else
            add(NotificationsLiveArrived{std::get<NotificationReceived>(event).notification});
    });
}

void NotificationsBloc::onStopped(Emitter emit)
{
    // Raised even though the lists are cleared below: a load begun in session 3 would otherwise
    // refill rest_ after sign-out, but now finds 4 and returns.
    ++session_;
    events_ = {};
    stop_->call();
    rest_.clear();
    live_.clear();
    emit(NotificationsState{});
}

QCoro::Task<> NotificationsBloc::onLoad(Emitter emit)
{
    const quint64 session = session_;
    NotificationsState loading = emit.state();
    loading.status = NotificationsStatus::loading;
    loading.error.reset();
    emit(std::move(loading));

    auto useCase = get_;
    auto result = co_await useCase->call();
    if (emit.isDone() || session != session_)
        co_return;
    if (!result) {
        // Built on the current state, so a failed reload still shows the items already there.
        NotificationsState failed = emit.state();
        failed.status = NotificationsStatus::error;
        failed.error = result.error();
        emit(std::move(failed));
        co_return;
    }
    // Only the REST half is replaced; live entries received during the request remain in live_ and
    // are merged back in.
    rest_ = std::move(*result);
    NotificationsState loaded = withItems(emit);
    loaded.status = NotificationsStatus::loaded;
    loaded.error.reset();
    emit(std::move(loaded));
}

void NotificationsBloc::markLocally(const QSet<qint64>& ids)
{
    // One timestamp for the whole batch, so notifications marked together carry the same read time
    // until the answers come.
    const QDateTime now = localNow();
    for (auto& n : rest_)
        if (ids.contains(n.id))
            n = n.copyWith(now);
}

void NotificationsBloc::takeAnswer(const AppNotification& answer)
{
    // Matches by id in the present rest_, which a reload may have replaced during the await; an
    // answer whose id is no longer there is dropped.
    for (auto& n : rest_)
        if (n.id == answer.id)
            n = answer;
}

QCoro::Task<> NotificationsBloc::onMarkRead(qint64 id, Emitter emit)
{
    const auto hasId = [id](const AppNotification& n) { return n.id == id; };
    const bool live = std::any_of(live_.cbegin(), live_.cend(), hasId);
    const bool unreadRest =
        std::any_of(rest_.cbegin(), rest_.cend(), [id](const AppNotification& n) { return n.id == id && n.isUnread(); });
    // A live entry counts whatever its read state, a REST entry only while unread; with neither
    // there is nothing to send.
    if (!live && !unreadRest)
        co_return;
    const quint64 session = session_;
    // The live copy has to go, as merged() would let it cover the REST copy that is about to be
    // marked.
    live_.removeIf(hasId);
    markLocally({id});
    emit(withItems(emit));

    auto useCase = markRead_;
    auto answer = co_await useCase->call(id);
    // A failed request returns without undoing the local mark.
    if (emit.isDone() || session != session_ || !answer)
        co_return;
    takeAnswer(*answer);
    emit(withItems(emit));
}

QCoro::Task<> NotificationsBloc::onMarkAll(Emitter emit)
{
    QSet<qint64> ids;
    // Ids come from the merged view, where a live copy decides whether a notification is unread.
    for (const auto& n : merged())
        if (n.isUnread())
            ids.insert(n.id);
    // The flag keeps a second request from sending the same marks while the first is still
    // waiting.
    if (ids.isEmpty() || emit.state().isMarkingAll)
        co_return;
    const quint64 session = session_;
    live_.clear();
    markLocally(ids);
    NotificationsState marking = withItems(emit);
    marking.isMarkingAll = true;
    emit(std::move(marking));

    // All at once; each answer is awaited in turn.
    auto useCase = markRead_;
    std::vector<QCoro::Task<Result<AppNotification>>> requests;
    requests.reserve(std::size_t(ids.size()));
    for (const qint64 id : ids)
        requests.push_back(useCase->call(id));
    // Answers are gathered first and applied after the session check, so none is written into a
    // later session's list. Failed ones are left out and keep their local mark.
    QList<AppNotification> answers;
    for (auto& request : requests) {
        auto answer = co_await std::move(request);
        if (answer)
            answers.append(std::move(*answer));
    }
    if (emit.isDone() || session != session_)
        co_return;
    for (const auto& answer : answers)
        takeAnswer(answer);
    // Rebuilt from the current lists, so notifications that arrived while waiting are included.
    NotificationsState done = withItems(emit);
    done.isMarkingAll = false;
    emit(std::move(done));
}

void NotificationsBloc::onSnapshot(const QList<AppNotification>& notifications, Emitter emit)
{
    // A snapshot replaces the live list whole, so entries from before a reconnect do not linger.
    // It leaves the arrival counter alone, unlike a single arrival.
    live_ = notifications;
    emit(withItems(emit));
}

void NotificationsBloc::onLive(const AppNotification& notification, Emitter emit)
{
    // Removes an earlier copy, so a notification sent again moves to the front with its new
    // content.
    live_.removeIf([id = notification.id](const AppNotification& n) { return n.id == id; });
    live_.prepend(notification);
    NotificationsState next = withItems(emit);
    // Rises with each arrival, so the same notification arriving twice can still be told apart
    // from an unchanged lastArrived.
    next.arrivedTick += 1;
    next.lastArrived = notification;
    emit(std::move(next));
}

} // namespace orv
