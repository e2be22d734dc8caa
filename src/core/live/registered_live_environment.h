#pragma once
#include "core/di/service_locator.h"
#include "core/live/live_channel_environment.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/util/api_endpoints.h"

namespace orv {

// A live channel's environment from the container: the session's time,
// randomness and WebSocket host, the platform's network and
// foreground signals. The container holds what it points at for good.
inline LiveChannelEnvironment registeredLiveEnvironment(ServiceLocator& l)
{
    auto lifecycle = l.get<AppLifecycle>();
    return {
        .timers = l.get<TimerSource>().get(),
        .clock = l.get<Clock>().get(),
        .random = l.get<RandomSource>().get(),
        .webSocketHost = l.get<ApiHosts>()->webSocket,
        .connectivity = l.get<ConnectivityMonitor>()->changes(),
        .resumed = lifecycle->changes().map([](AppLifecycleState s) { return s == AppLifecycleState::Resumed; }),
    };
}

} // namespace orv
