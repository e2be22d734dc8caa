/*
 * Specialises the shared live socket connection for notifications: the base hands JSON frames to
 * deliver(), and listeners get typed events through eventReceived. The alias at the end plugs this
 * connection into the generic channel source.
 */
#pragma once
#include "features/notifications/data/models/notification_model.h"

#include "core/live/live_channel_data_source.h"
#include "core/live/live_socket_connection.h"
#include "core/network/http_types.h"

#include <QUrl>

#include <memory>

namespace orv {

class Clock;
class TimerSource;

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
    // Not owned; it is read while decoding frames, so the clock must outlive the connection.
    const Clock* clock_;
};

using NotificationWebSocketDataSource = LiveChannelDataSource<NotificationSocketConnection>;

} // namespace orv
