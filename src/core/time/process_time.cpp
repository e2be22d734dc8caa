/*
 * Keeps one process-wide pair of clock and timer pointers, each accessor falling back to the real
 * source while its pointer is null. The installed objects are not owned and must outlive their
 * use.
 */
#include "core/time/process_time.h"

namespace orv {

namespace {
struct InstalledTime {
    Clock* clock = nullptr;
    TimerSource* timers = nullptr;
};

InstalledTime& installed()
{
    static InstalledTime time;
    return time;
}
} // namespace

void installProcessTime(Clock& clock, TimerSource& timers) { installed() = {&clock, &timers}; }

Clock& processClock()
{
    auto* clock = installed().clock;
    return clock ? *clock : SystemClock::instance();
}

TimerSource& processTimers()
{
    auto* timers = installed().timers;
    return timers ? *timers : QtTimerSource::instance();
}

} // namespace orv
