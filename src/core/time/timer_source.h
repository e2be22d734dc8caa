#pragma once
#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <unordered_map>

namespace orv {

using TimerId = quint64;

// Schedules one-shot callbacks; the virtual-time double replaces it in tests.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    virtual TimerId start(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;
    // Moves a pending timer to fire `delay` from now with its own callback.
    // False, with nothing changed, when the id is not pending or the source
    // cannot move timers; the caller then starts a new one.
    virtual bool restart(TimerId id, std::chrono::milliseconds delay)
    {
        (void)id;
        (void)delay;
        return false;
    }

    // Resumes after `delay` on this source.
    QCoro::Task<> sleep(std::chrono::milliseconds delay);
};

// One pending timer owned by its holder: cancelled when replaced or destroyed.
class ScopedTimer {
public:
    explicit ScopedTimer(TimerSource& source) : source_(&source) {}
    ScopedTimer(const ScopedTimer&) = delete;
    ScopedTimer& operator=(const ScopedTimer&) = delete;
    ~ScopedTimer() { stop(); }

    void start(std::chrono::milliseconds delay, std::function<void()> fn);
    void stop();
    // The pending timer fires `delay` from now with the same callback; false
    // when none is pending or the source cannot move it.
    bool restart(std::chrono::milliseconds delay) { return id_ != 0 && source_->restart(id_, delay); }
    bool active() const { return id_ != 0; }

private:
    TimerSource* source_;
    TimerId id_ = 0;
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

class QtTimerSource final : public TimerSource {
public:
    TimerId start(std::chrono::milliseconds delay, std::function<void()> fn) override;
    void cancel(TimerId id) override;
    bool restart(TimerId id, std::chrono::milliseconds delay) override;
    static TimerSource& instance();

private:
    // One object carries every pending timer: a start only registers with the
    // event dispatcher, with no timer object made and later deleted.
    class Owner final : public QObject {
    public:
        explicit Owner(QtTimerSource& source) : source_(&source) {}

    protected:
        void timerEvent(QTimerEvent* event) override;

    private:
        QtTimerSource* source_;
    };
    using Instant = std::chrono::steady_clock::time_point;
    struct Pending {
        int qtId = 0;
        std::function<void()> fn;
        // When it is due, and when the registered timer comes: a move to a
        // later deadline only sets `due`, and the timer arms again for the rest.
        Instant due;
        Instant armedFor;
    };
    void arm(TimerId id, Pending& pending, std::chrono::milliseconds delay);
    void fire(int qtId);

    TimerId nextId_ = 1;
    std::unordered_map<TimerId, Pending> timers_;
    std::unordered_map<int, TimerId> byQtId_;
    Owner owner_{*this};
};

} // namespace orv
