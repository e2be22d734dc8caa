#include "features/notifications/presentation/state/notifications_bloc.h"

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

    authSub_ = status_->changes().listen([this](bool signedIn) {
        if (signedIn)
            add(NotificationsStarted{});
        else
            add(NotificationsStopped{});
    });
    if (status_->isAuthenticated())
        add(NotificationsStarted{});
}

NotificationsBloc::~NotificationsBloc() = default;

void NotificationsBloc::onClose()
{
    authSub_ = {};
    events_ = {};
    stop_->call();
    Bloc::onClose();
}

QDateTime NotificationsBloc::localNow() const
{
    return clock_->now().toLocalTime();
}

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
            at.insert(n.id, out.size());
            out.append(n);
        }
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const AppNotification& a, const AppNotification& b) { return a.createdAt > b.createdAt; });
    return out;
}

NotificationsState NotificationsBloc::withItems(const Emitter& emit) const
{
    NotificationsState next = emit.state();
    next.items = merged();
    return next;
}

void NotificationsBloc::onStarted()
{
    ++session_;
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
        NotificationsState failed = emit.state();
        failed.status = NotificationsStatus::error;
        failed.error = result.error();
        emit(std::move(failed));
        co_return;
    }
    rest_ = std::move(*result);
    NotificationsState loaded = withItems(emit);
    loaded.status = NotificationsStatus::loaded;
    loaded.error.reset();
    emit(std::move(loaded));
}

void NotificationsBloc::markLocally(const QSet<qint64>& ids)
{
    // A live copy moves into the list first, so a notification marked read
    // stays listed.
    for (const auto& n : live_) {
        if (!ids.contains(n.id))
            continue;
        const auto held = std::find_if(rest_.begin(), rest_.end(), [&n](const AppNotification& r) { return r.id == n.id; });
        if (held != rest_.end())
            *held = n;
        else
            rest_.append(n);
    }
    live_.removeIf([&ids](const AppNotification& n) { return ids.contains(n.id); });
    const QDateTime now = localNow();
    for (auto& n : rest_)
        if (ids.contains(n.id))
            n = n.copyWith(now);
}

void NotificationsBloc::markUnreadAgain(const QList<AppNotification>& refused)
{
    for (const auto& before : refused)
        for (auto& n : rest_)
            if (n.id == before.id && !n.isUnread())
                n = before;
}

void NotificationsBloc::takeAnswer(const AppNotification& answer)
{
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
    if (!live && !unreadRest)
        co_return;
    const quint64 session = session_;
    const QList<AppNotification> shown = merged();
    const AppNotification before = *std::find_if(shown.cbegin(), shown.cend(), hasId);
    markLocally({id});
    emit(withItems(emit));

    auto useCase = markRead_;
    auto answer = co_await useCase->call(id);
    if (emit.isDone() || session != session_)
        co_return;
    // Refused or lost: it shows unread again rather than read on this
    // machine only.
    if (answer)
        takeAnswer(*answer);
    else
        markUnreadAgain({before});
    emit(withItems(emit));
}

QCoro::Task<> NotificationsBloc::onMarkAll(Emitter emit)
{
    QList<AppNotification> unread;
    for (const auto& n : merged())
        if (n.isUnread())
            unread.append(n);
    if (unread.isEmpty() || emit.state().isMarkingAll)
        co_return;
    QSet<qint64> ids;
    for (const auto& n : unread)
        ids.insert(n.id);
    const quint64 session = session_;
    markLocally(ids);
    NotificationsState marking = withItems(emit);
    marking.isMarkingAll = true;
    emit(std::move(marking));

    // A few requests at a time: hundreds at once would swamp the service.
    auto useCase = markRead_;
    QList<AppNotification> answers;
    QList<AppNotification> refused;
    for (qsizetype first = 0; first < unread.size(); first += kMarkAllInFlight) {
        const qsizetype end = std::min<qsizetype>(first + kMarkAllInFlight, unread.size());
        std::vector<QCoro::Task<Result<AppNotification>>> requests;
        requests.reserve(std::size_t(end - first));
        for (qsizetype i = first; i < end; ++i)
            requests.push_back(useCase->call(unread[i].id));
        for (qsizetype i = first; i < end; ++i) {
            auto answer = co_await std::move(requests[std::size_t(i - first)]);
            if (answer)
                answers.append(std::move(*answer));
            else
                refused.append(unread[i]);
        }
        if (emit.isDone() || session != session_)
            co_return;
    }
    for (const auto& answer : answers)
        takeAnswer(answer);
    markUnreadAgain(refused);
    NotificationsState done = withItems(emit);
    done.isMarkingAll = false;
    emit(std::move(done));
}

void NotificationsBloc::onSnapshot(const QList<AppNotification>& notifications, Emitter emit)
{
    live_ = notifications;
    emit(withItems(emit));
}

void NotificationsBloc::onLive(const AppNotification& notification, Emitter emit)
{
    live_.removeIf([id = notification.id](const AppNotification& n) { return n.id == id; });
    live_.prepend(notification);
    NotificationsState next = withItems(emit);
    next.arrivedTick += 1;
    next.lastArrived = notification;
    emit(std::move(next));
}

} // namespace orv
