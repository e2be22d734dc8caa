#pragma once
#include "core/async/stream.h"
#include "core/time/clock.h"
#include "core/time/random_source.h"
#include "core/time/timer_source.h"

#include <QString>

namespace orv {

// What a live channel's data side needs of the process: time, jitter, the
// service's WebSocket host (with its scheme) and the two reasons to
// reconnect at once. The composition root fills it; tests use virtual time.
struct LiveChannelEnvironment {
    TimerSource* timers = nullptr;
    const Clock* clock = nullptr;
    RandomSource* random = nullptr;
    QString webSocketHost;
    // true while any network is up
    Stream<bool> connectivity;
    // one value each time the application comes back to the foreground
    Stream<bool> resumed;
};

} // namespace orv
