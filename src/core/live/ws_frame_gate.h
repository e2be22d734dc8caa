#pragma once
#include "core/json/json_view.h"
#include "core/logging/logger.h"
#include "core/time/timer_source.h"

#include <chrono>
#include <functional>
#include <optional>

namespace orv {

// Per-connection frame check: sequence numbers must rise by one, heartbeats
// are swallowed, and silence past the window trips it. It trips once.
class WsFrameGate {
public:
    static constexpr std::chrono::milliseconds kWindow{90'000};

    WsFrameGate(std::function<void()> onDesync, Logger log, TimerSource& timers,
                std::chrono::milliseconds window = kWindow);

    // true when the frame is to be delivered.
    bool accept(const Json& frame);
    void dispose() { watchdog_.stop(); }
    bool tripped() const { return tripped_; }

private:
    void trip(const QString& reason);
    void arm();

    std::function<void()> onDesync_;
    Logger log_;
    std::chrono::milliseconds window_;
    ScopedTimer watchdog_;
    std::optional<qint64> lastSeq_;
    bool tripped_ = false;
};

// A duration as hours:minutes:seconds.microseconds, e.g. "0:01:30.000000".
QString formatClockDuration(std::chrono::microseconds d);

} // namespace orv
