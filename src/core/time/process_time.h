#pragma once
#include "core/time/clock.h"
#include "core/time/timer_source.h"

namespace orv {

// The session's time for the few process-wide pieces no registration builds
// (the attachment downloads, the updater, the overlays, the session log, the
// clinical entry points). The composition root installs its environment's
// once, before the first window; until then they read the real clock and
// timers, as a test that installs nothing expects.
void installProcessTime(Clock& clock, TimerSource& timers);
Clock& processClock();
TimerSource& processTimers();

} // namespace orv
