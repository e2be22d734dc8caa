#pragma once
#include "core/time/clock.h"
#include "core/time/random_source.h"
#include "core/time/timer_source.h"

#include <deque>
#include <map>

namespace orv::test {

// Clock and timer source in one: time moves only when a test advances it,
// and due timers fire in order of due time, then of scheduling.
class VirtualTime final : public Clock, public TimerSource {
public:
    explicit VirtualTime(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC))
        : start_(std::move(start)) {}

    QDateTime now() const override { return start_.addMSecs(elapsed_); }
    qint64 monotonicMs() const override { return elapsed_; }

    TimerId start(std::chrono::milliseconds delay, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    bool restart(TimerId id, std::chrono::milliseconds delay) override;

    // Moves time forward, firing every timer that falls due on the way
    // (including ones scheduled by the timers themselves).
    void advance(std::chrono::milliseconds by);
    // Fires whatever is due now without moving time.
    void flush() { advance(std::chrono::milliseconds(0)); }

    std::size_t pendingCount() const { return timers_.size(); }
    // Delay from now of the next pending timer, if any.
    std::optional<std::chrono::milliseconds> nextDelay() const;

private:
    QDateTime start_;
    qint64 elapsed_ = 0;
    TimerId nextId_ = 1;
    quint64 nextOrder_ = 1;
    struct Pending {
        TimerId id;
        std::function<void()> fn;
    };
    // key: (due, order of scheduling) keeps that order among equal due times;
    // a restart counts as scheduled anew
    std::map<std::pair<qint64, quint64>, Pending> timers_;
};

// Scripted values, then a repeated fallback.
class FakeRandom final : public RandomSource {
public:
    std::deque<double> doubles;
    double fallbackDouble = 0.5;

    double nextDouble() override
    {
        if (doubles.empty())
            return fallbackDouble;
        auto v = doubles.front();
        doubles.pop_front();
        return v;
    }
    quint32 nextUInt32() override { return quint32(nextDouble() * 4294967296.0); }
    QByteArray bytes(int count) override { return QByteArray(count, '\x2a'); }
};

} // namespace orv::test
