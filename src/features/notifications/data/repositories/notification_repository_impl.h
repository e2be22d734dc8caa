#pragma once
#include "features/notifications/data/datasources/notification_remote_data_source.h"
#include "features/notifications/data/datasources/notification_web_socket_data_source.h"
#include "features/notifications/domain/repositories/notification_repository.h"

#include "core/live/live_channel_environment.h"
#include "core/live/live_connection_holder.h"
#include "core/live/socket_reconnect_controller.h"
#include "core/logging/logger.h"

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
    bool hasConnection() const { return connection_.has(); }
    const SocketReconnectController& reconnectController() const { return *reconnect_; }

private:
    QCoro::Task<> connectChannel();
    QCoro::Task<> dropConnection();
    // The channel refused its token: renewed, then the next attempt.
    QCoro::Task<> renewThenReconnect();
    void onEvent(const NotificationSocketEvent& frame);
    void onError(LiveSocketError error);
    void onDone();
    bool isCurrent(quint64 generation) const { return reconnect_->started() && generation == generation_; }

    std::shared_ptr<NotificationRemoteDataSource> remote_;
    std::shared_ptr<NotificationWebSocketDataSource> socket_;
    std::shared_ptr<LiveChannelAuth> auth_;
    LiveChannelEnvironment env_;
    Logger log_{QStringLiteral("NotifWS")};
    std::unique_ptr<SocketReconnectController> reconnect_;
    std::shared_ptr<StreamController<NotificationEvent>> events_;
    LiveConnectionHolder<NotificationRepositoryImpl, NotificationSocketConnection> connection_{
        this, &NotificationRepositoryImpl::onEvent, &NotificationRepositoryImpl::onError,
        &NotificationRepositoryImpl::onDone};
    quint64 generation_ = 0;
};

} // namespace orv
