/*
 * Creates a channel, starts it in the background and hands the caller sole ownership.
 */
#include "core/network/ws_channel_factory.h"

namespace orv {

std::unique_ptr<WebSocketChannel> WsChannelFactory::open(const QUrl& address, const HttpHeaders& headers)
{
    auto channel = std::make_unique<WebSocketChannel>(*timers_);
    channel->start(address, headers);
    return channel;
}

} // namespace orv
