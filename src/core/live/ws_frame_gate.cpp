/*
 * Watches one connection for lost frames and silence. Until it trips, accept() restarts the
 * watchdog on each frame and compares its number with the last one. A bad number or a silent
 * window leads to trip(), which stops the watchdog and calls onDesync_; from then on accept()
 * refuses everything.
 */
#include "core/live/ws_frame_gate.h"

#include <limits>

namespace orv {

QString formatClockDuration(std::chrono::microseconds d)
{
    // For example, 3723000004 µs gives 1:02:03.000004; hours are not padded and do not wrap at 24.
    const qint64 us = d.count();
    const qint64 hours = us / 3'600'000'000LL;
    const qint64 minutes = (us / 60'000'000LL) % 60;
    const qint64 seconds = (us / 1'000'000LL) % 60;
    const qint64 micros = us % 1'000'000LL;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}

WsFrameGate::WsFrameGate(std::function<void()> onDesync, Logger log, TimerSource& timers,
                         std::chrono::milliseconds window)
    : onDesync_(std::move(onDesync)), log_(std::move(log)), window_(window), watchdog_(timers)
{
    // Armed from the start, so a connection that never delivers a frame trips too.
    arm();
}

void WsFrameGate::arm()
{
    watchdog_.start(window_, [this] {
        trip(QStringLiteral("no frame within ")
             + formatClockDuration(std::chrono::duration_cast<std::chrono::microseconds>(window_)));
    });
}

bool WsFrameGate::accept(const Json& frame)
{
    if (tripped_)
        return false;
    arm();
    const Json* seq = nullptr;
    if (frame.is_object()) {
        auto it = frame.find("seq");
        if (it != frame.end())
            seq = &*it;
    }
    if (!seq || !seq->is_number_integer()) {
        QString shown = QStringLiteral("null");
        if (seq && !seq->is_null())
            shown = seq->is_string() ? toQString(seq->get<std::string>()) : toQString(seq->dump());
        trip(QStringLiteral("missing/non-int seq: ") + shown);
        return false;
    }
    const qint64 s = seq->get<qint64>();
    // The largest number has no successor: whatever follows it is a gap.
    const bool last = lastSeq_ && *lastSeq_ == std::numeric_limits<qint64>::max();
    // The first frame may carry any number. After a 7 only an 8 passes: a repeated 7 or a 9 trips
    // the gate. Testing last first keeps the addition from overflowing.
    if (!lastSeq_ || (!last && s == *lastSeq_ + 1)) {
        lastSeq_ = s;
        auto type = frame.find("type");
        // A heartbeat takes up a number although it is swallowed: after heartbeat 8 the next event
        // must be 9.
        const bool heartbeat = type != frame.end() && type->is_string() && type->get<std::string>() == "heartbeat";
        return !heartbeat;
    }
    trip(QStringLiteral("seq gap: expected %1, got %2")
             .arg(last ? QStringLiteral("none") : QString::number(*lastSeq_ + 1))
             .arg(s));
    return false;
}

void WsFrameGate::trip(const QString& reason)
{
    if (tripped_)
        return;
    // Set before the callback, so a trip caused from within it returns at once.
    tripped_ = true;
    watchdog_.stop();
    log_.info(QStringLiteral("desync → reconnect (") + reason + QLatin1Char(')'));
    if (onDesync_)
        onDesync_();
}

} // namespace orv
