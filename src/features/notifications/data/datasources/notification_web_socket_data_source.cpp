/*
 * Decodes each frame of the notification channel into a typed event and emits it as a signal.
 */
#include "features/notifications/data/datasources/notification_web_socket_data_source.h"

namespace orv {

NotificationSocketConnection::NotificationSocketConnection(std::unique_ptr<WebSocketChannel> channel,
                                                           const QUrl& address, TimerSource& timers, const Clock& clock)
    : LiveSocketConnection(std::move(channel), address, timers, QStringLiteral("NotifWS")), clock_(&clock)
{
}

void NotificationSocketConnection::deliver(const Json& frame)
{
    // The capture decodes before later() is called, so a format error is thrown out of deliver()
    // itself, not from the deferred emit.
    later([this, event = readNotificationSocketEvent(JsonView(frame), *clock_)] { Q_EMIT eventReceived(event); });
}

} // namespace orv
