#pragma once
#include "features/notifications/data/datasources/notification_remote_data_source.h"
#include "features/notifications/data/datasources/notification_web_socket_data_source.h"
#include "features/notifications/domain/repositories/notification_repository.h"

#include "core/live/live_channel_environment.h"
#include "core/live/live_channel_supervisor.h"

#include <QObject>

#include <memory>

namespace orv {

class LiveChannelAuth;

// Keeps the user's notification channel connected from the first watch to
// a stop. Every connection is its own object and every attempt checks after
// its awaits that it is still the latest one while watching, so a stop
// during a connect leaves no socket and no frame of an older session
// reaches a later stream.
class NotificationRepositoryImpl final : public QObject, public NotificationRepository {
    Q_OBJECT
public:
    NotificationRepositoryImpl(std::shared_ptr<NotificationRemoteDataSource> remote,
                               std::shared_ptr<NotificationWebSocketDataSource> socket,
                               std::shared_ptr<LiveChannelAuth> auth, LiveChannelEnvironment env);
    ~NotificationRepositoryImpl() override;

    QCoro::Task<Result<QList<AppNotification>>> getNotifications() override;
    QCoro::Task<Result<AppNotification>> markRead(qint64 id) override;
    Stream<NotificationEvent> watchNotifications() override;
    void stopWatching() override;

    bool isWatching() const { return events_ != nullptr; }
    bool hasConnection() const { return channel_->hasConnection(); }
    const SocketReconnectController& reconnectController() const { return channel_->reconnectController(); }

private:
    void onEvent(const NotificationSocketEvent& frame);

    std::shared_ptr<NotificationRemoteDataSource> remote_;
    std::shared_ptr<StreamController<NotificationEvent>> events_;
    std::unique_ptr<LiveChannelSupervisor<NotificationSocketConnection>> channel_;
};

} // namespace orv
