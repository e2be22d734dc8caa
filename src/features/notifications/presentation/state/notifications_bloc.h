#pragma once
#include "features/notifications/domain/usecases/notification_use_cases.h"

#include "core/async/subscription.h"
#include "core/bloc/bloc.h"
#include "core/error/failure.h"

#include <memory>
#include <optional>
#include <variant>

namespace orv {

class AuthStatusNotifier;
class Clock;

enum class NotificationsStatus { initial, loading, loaded, error };

// No equality: every emit reaches the views.
struct NotificationsState {
    NotificationsStatus status = NotificationsStatus::initial;
    // The REST list and the live list merged, newest first.
    QList<AppNotification> items;
    std::optional<Failure> error;
    bool isMarkingAll = false;
    // Rises with every live arrival; the toasts follow it.
    int arrivedTick = 0;
    std::optional<AppNotification> lastArrived;

    int unreadCount() const;
};

struct NotificationsStarted {};
struct NotificationsStopped {};
struct NotificationsLoadRequested {};
struct NotificationMarkReadRequested {
    qint64 id = 0;
};
struct NotificationsMarkAllReadRequested {};
// Added only by the holder, from its own subscription.
struct NotificationsSnapshotArrived {
    QList<AppNotification> notifications;
};
struct NotificationsLiveArrived {
    AppNotification notification;
};

using NotificationsEvent =
    std::variant<NotificationsStarted, NotificationsStopped, NotificationsLoadRequested, NotificationMarkReadRequested,
                 NotificationsMarkAllReadRequested, NotificationsSnapshotArrived, NotificationsLiveArrived>;

// The signed-in user's notifications for the whole process: the REST list
// the panel loads and the live list of the channel, merged (a live copy wins
// in place). It follows the session: it watches while someone is signed in
// and forgets everything on sign-out. Each request belongs to the session it
// was sent in; an answer that comes back in a later one is dropped.
class NotificationsBloc : public Bloc<NotificationsEvent, NotificationsState> {
    Q_OBJECT
public:
    // Mark-read requests of one "Mark all read" in flight at once.
    static constexpr qsizetype kMarkAllInFlight = 4;

    NotificationsBloc(std::shared_ptr<GetNotificationsUseCase> getNotifications,
                      std::shared_ptr<MarkNotificationReadUseCase> markRead,
                      std::shared_ptr<WatchNotificationsUseCase> watch, std::shared_ptr<StopNotificationsUseCase> stop,
                      std::shared_ptr<AuthStatusNotifier> status, const Clock& clock, QObject* parent = nullptr);
    ~NotificationsBloc() override;

protected:
    void onClose() override;

private:
    void onStarted();
    void onStopped(Emitter emit);
    QCoro::Task<> onLoad(Emitter emit);
    QCoro::Task<> onMarkRead(qint64 id, Emitter emit);
    QCoro::Task<> onMarkAll(Emitter emit);
    void onSnapshot(const QList<AppNotification>& notifications, Emitter emit);
    void onLive(const AppNotification& notification, Emitter emit);

    QList<AppNotification> merged() const;
    // The current state with the merged list.
    NotificationsState withItems(const Emitter& emit) const;
    // Marks read here at once; live copies move into the REST list.
    void markLocally(const QSet<qint64>& ids);
    // Puts back the unread copies of refused marks still shown read.
    void markUnreadAgain(const QList<AppNotification>& refused);
    void takeAnswer(const AppNotification& answer);
    QDateTime localNow() const;

    std::shared_ptr<GetNotificationsUseCase> get_;
    std::shared_ptr<MarkNotificationReadUseCase> markRead_;
    std::shared_ptr<WatchNotificationsUseCase> watch_;
    std::shared_ptr<StopNotificationsUseCase> stop_;
    std::shared_ptr<AuthStatusNotifier> status_;
    const Clock* clock_;
    Subscription authSub_;
    Subscription events_;
    QList<AppNotification> rest_;
    QList<AppNotification> live_;
    // Raised by every start and stop: answers of an older session are dropped.
    quint64 session_ = 0;
};

} // namespace orv
