#include "features/notifications/data/datasources/notification_web_socket_data_source.h"

#include "core/network/ws_channel_factory.h"

namespace orv {

NotificationSocketConnection::NotificationSocketConnection(std::unique_ptr<WebSocketChannel> channel,
                                                           const QUrl& address, TimerSource& timers, const Clock& clock)
    : LiveSocketConnection(std::move(channel), address, timers, QStringLiteral("NotifWS")), clock_(&clock)
{
}

void NotificationSocketConnection::deliver(const Json& frame)
{
    later([this, event = readNotificationSocketEvent(JsonView(frame), *clock_)] { Q_EMIT eventReceived(event); });
}

std::unique_ptr<NotificationSocketConnection> NotificationWebSocketDataSource::connect(const QUrl& address,
                                                                                        const HttpHeaders& headers)
{
    return std::make_unique<NotificationSocketConnection>(factory_->open(address, headers), address, *timers_, *clock_);
}

} // namespace orv
