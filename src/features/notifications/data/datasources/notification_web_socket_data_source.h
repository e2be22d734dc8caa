#pragma once
#include "features/notifications/data/models/notification_model.h"

#include "core/live/live_socket_connection.h"
#include "core/network/http_types.h"

#include <QUrl>

#include <memory>

namespace orv {

class Clock;
class TimerSource;
class WsChannelFactory;

// One connection to the user's notification channel; its events are
// decoded frames.
class NotificationSocketConnection : public LiveSocketConnection {
    Q_OBJECT
public:
    NotificationSocketConnection(std::unique_ptr<WebSocketChannel> channel, const QUrl& address, TimerSource& timers,
                                 const Clock& clock);

Q_SIGNALS:
    void eventReceived(const orv::NotificationSocketEvent& event);

protected:
    void deliver(const Json& frame) override;

private:
    const Clock* clock_;
};

// Opens connections to the notification channel through the shared channel
// factory; the caller owns each connection.
class NotificationWebSocketDataSource {
public:
    NotificationWebSocketDataSource(std::shared_ptr<WsChannelFactory> factory, TimerSource& timers, const Clock& clock)
        : factory_(std::move(factory)), timers_(&timers), clock_(&clock)
    {
    }

    std::unique_ptr<NotificationSocketConnection> connect(const QUrl& address, const HttpHeaders& headers);

private:
    std::shared_ptr<WsChannelFactory> factory_;
    TimerSource* timers_;
    const Clock* clock_;
};

} // namespace orv
