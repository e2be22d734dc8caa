#pragma once
#include <QDateTime>

namespace orv {

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock time, UTC.
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that never goes back, for measuring intervals.
    virtual qint64 monotonicMs() const = 0;
};

// The user's calendar date today; the clock itself runs in UTC. Every
// "today" of the client is this one.
QDate localToday(const Clock& clock);

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 monotonicMs() const override;
    static Clock& instance();
};

} // namespace orv
