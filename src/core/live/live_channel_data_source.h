#pragma once
#include "core/network/http_types.h"
#include "core/network/ws_channel_factory.h"

#include <QUrl>

#include <memory>

namespace orv {

class Clock;
class TimerSource;

// Opens connections of one live channel through the shared channel factory;
// the caller owns each connection.
template <typename Connection>
class LiveChannelDataSource {
public:
    LiveChannelDataSource(std::shared_ptr<WsChannelFactory> factory, TimerSource& timers, const Clock& clock)
        : factory_(std::move(factory)), timers_(&timers), clock_(&clock)
    {
    }

    std::unique_ptr<Connection> connect(const QUrl& address, const HttpHeaders& headers)
    {
        return std::make_unique<Connection>(factory_->open(address, headers), address, *timers_, *clock_);
    }

private:
    std::shared_ptr<WsChannelFactory> factory_;
    TimerSource* timers_;
    const Clock* clock_;
};

} // namespace orv
