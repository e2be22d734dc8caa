/*
 * Defines the connection type for the conversation channel and names the matching data source by
 * instantiating the shared live-channel template with it.
 */
#pragma once
#include "features/conversations/data/models/conversation_socket_event.h"

#include "core/live/live_channel_data_source.h"
#include "core/live/live_socket_connection.h"
#include "core/network/http_types.h"

#include <QUrl>

#include <memory>

namespace orv {

class Clock;
class TimerSource;

// One connection to a clinic's conversation channel; its events are
// decoded frames.
class ConversationSocketConnection : public LiveSocketConnection {
    Q_OBJECT
public:
    ConversationSocketConnection(std::unique_ptr<WebSocketChannel> channel, const QUrl& address, TimerSource& timers,
                                 const Clock& clock);

Q_SIGNALS:
    void eventReceived(const orv::ConversationSocketEvent& event);

protected:
    void deliver(const Json& frame) override;

private:
    // Points at the clock given to the constructor, which must outlive the connection because each
    // delivered frame is decoded with it.
    const Clock* clock_;
};

using ConversationWebSocketDataSource = LiveChannelDataSource<ConversationSocketConnection>;

} // namespace orv
