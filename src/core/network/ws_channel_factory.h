#pragma once
#include "core/network/http_types.h"
#include "core/network/web_socket_channel.h"
#include "core/time/timer_source.h"

#include <QUrl>

#include <memory>

namespace orv {

// Opens every live channel of the client the one way the service expects:
// exactly the given headers, no subprotocol, no keep-alive pings of our own
// (liveness is the frame gate's watchdog). The channel comes back at once and
// opens in the background; see WebSocketChannel::start for how it ends.
class WsChannelFactory {
public:
    explicit WsChannelFactory(TimerSource& timers) : timers_(&timers) {}
    virtual ~WsChannelFactory() = default;

    virtual std::unique_ptr<WebSocketChannel> open(const QUrl& address, const HttpHeaders& headers);

private:
    TimerSource* timers_;
};

} // namespace orv
