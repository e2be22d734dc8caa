/*
 * Decodes the frames of a conversation channel and emits them as typed events.
 */
#include "features/conversations/data/datasources/conversation_web_socket_data_source.h"

namespace orv {

ConversationSocketConnection::ConversationSocketConnection(std::unique_ptr<WebSocketChannel> channel,
                                                           const QUrl& address, TimerSource& timers, const Clock& clock)
    : LiveSocketConnection(std::move(channel), address, timers, QStringLiteral("ConvWS")), clock_(&clock)
{
}

void ConversationSocketConnection::deliver(const Json& frame)
{
    // The event is decoded in the capture, so a bad frame throws out of deliver itself, not from
    // the callback given to later.
    later([this, event = readConversationSocketEvent(JsonView(frame), *clock_)] { Q_EMIT eventReceived(event); });
}

} // namespace orv
