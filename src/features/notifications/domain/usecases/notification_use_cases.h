/*
 * One small class per notification action, each holding a shared repository and adding no logic of
 * its own. The two REST actions are coroutines returning a Result; watching and stopping are plain
 * calls that take effect at once. Watch and stop must be given the same repository instance,
 * because the channel and its stream live there.
 */
#pragma once
#include "features/notifications/domain/repositories/notification_repository.h"

#include <memory>

namespace orv {

class GetNotificationsUseCase {
public:
    explicit GetNotificationsUseCase(std::shared_ptr<NotificationRepository> r) : repository_(std::move(r)) {}
    QCoro::Task<Result<QList<AppNotification>>> call()
    {
        // Held by the coroutine frame, so the request can finish even if the use case goes away
        // during the await.
        auto repository = repository_;
        co_return co_await repository->getNotifications();
    }

private:
    std::shared_ptr<NotificationRepository> repository_;
};

class MarkNotificationReadUseCase {
public:
    explicit MarkNotificationReadUseCase(std::shared_ptr<NotificationRepository> r) : repository_(std::move(r)) {}
    QCoro::Task<Result<AppNotification>> call(qint64 id)
    {
        // Same precaution as in the list use case: nothing after the suspension needs this object.
        auto repository = repository_;
        co_return co_await repository->markRead(id);
    }

private:
    std::shared_ptr<NotificationRepository> repository_;
};

class WatchNotificationsUseCase {
public:
    explicit WatchNotificationsUseCase(std::shared_ptr<NotificationRepository> r) : repository_(std::move(r)) {}
    Stream<NotificationEvent> call() { return repository_->watchNotifications(); }

private:
    std::shared_ptr<NotificationRepository> repository_;
};

class StopNotificationsUseCase {
public:
    explicit StopNotificationsUseCase(std::shared_ptr<NotificationRepository> r) : repository_(std::move(r)) {}
    // Ends the stream for everyone watching through this repository, not just for the caller.
    void call() { repository_->stopWatching(); }

private:
    std::shared_ptr<NotificationRepository> repository_;
};

// Registering this device for push delivery. Push is not started anywhere:
// notifications arrive over the live channel and the REST list only.
class RegisterDeviceUseCase {
public:
    explicit RegisterDeviceUseCase(std::shared_ptr<NotificationRepository> r) : repository_(std::move(r)) {}

private:
    std::shared_ptr<NotificationRepository> repository_;
};

} // namespace orv
