#include "core/time/clock.h"
#include "core/time/random_source.h"
#include "core/time/timer_source.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimerEvent>

namespace orv {

QDate localToday(const Clock& clock) { return clock.now().toLocalTime().date(); }

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }

qint64 SystemClock::monotonicMs() const
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// The process-wide sources are never destroyed: the container's singletons
// are released after the function statics made later than it, and they
// still cancel their timers and read the time on the way out.
Clock& SystemClock::instance()
{
    static SystemClock* clock = new SystemClock;
    return *clock;
}

namespace {
struct SleepAwaiter {
    TimerSource& source;
    std::chrono::milliseconds delay;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { source.start(delay, [h] { h.resume(); }); }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<> TimerSource::sleep(std::chrono::milliseconds delay)
{
    co_await SleepAwaiter{*this, delay};
}

void ScopedTimer::start(std::chrono::milliseconds delay, std::function<void()> fn)
{
    stop();
    std::weak_ptr<int> gen = generation_;
    id_ = source_->start(delay, [this, gen, fn = std::move(fn)] {
        if (gen.expired())
            return;
        id_ = 0;
        fn();
    });
}

void ScopedTimer::stop()
{
    if (id_ != 0) {
        source_->cancel(id_);
        id_ = 0;
    }
}

TimerId QtTimerSource::start(std::chrono::milliseconds delay, std::function<void()> fn)
{
    const TimerId id = nextId_++;
    const Instant due = std::chrono::steady_clock::now() + delay;
    // A refused delay (negative) leaves the timer pending and never firing.
    const int qtId = owner_.startTimer(delay, Qt::PreciseTimer);
    if (qtId != 0)
        byQtId_.emplace(qtId, id);
    timers_.emplace(id, Pending{qtId, std::move(fn), due, due});
    return id;
}

void QtTimerSource::cancel(TimerId id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    if (it->second.qtId != 0) {
        owner_.killTimer(it->second.qtId);
        byQtId_.erase(it->second.qtId);
    }
    timers_.erase(it);
}

bool QtTimerSource::restart(TimerId id, std::chrono::milliseconds delay)
{
    const auto it = timers_.find(id);
    if (it == timers_.end())
        return false;
    Pending& pending = it->second;
    const Instant due = std::chrono::steady_clock::now() + delay;
    pending.due = due;
    // A later deadline (an exchange's progress moves it several times a
    // request) keeps the registered timer: it arms again for the rest when
    // it comes. Only an earlier one registers anew now.
    if (pending.qtId != 0 && due >= pending.armedFor)
        return true;
    pending.armedFor = due;
    if (pending.qtId != 0)
        owner_.killTimer(pending.qtId);
    arm(id, pending, delay);
    return true;
}

// Registers the pending timer's next Qt timer, its old one already killed.
void QtTimerSource::arm(TimerId id, Pending& pending, std::chrono::milliseconds delay)
{
    const int old = pending.qtId;
    const int qtId = owner_.startTimer(delay, Qt::PreciseTimer);
    pending.qtId = qtId;
    // The index entry is re-keyed, not made again; Qt may hand back the same id.
    auto node = old != 0 ? byQtId_.extract(old) : decltype(byQtId_)::node_type();
    if (qtId == 0)
        return;
    if (node.empty()) {
        byQtId_.emplace(qtId, id);
    } else {
        node.key() = qtId;
        byQtId_.insert(std::move(node));
    }
}

void QtTimerSource::fire(int qtId)
{
    owner_.killTimer(qtId);
    const auto at = byQtId_.find(qtId);
    if (at == byQtId_.end())
        return;
    const auto it = timers_.find(at->second);
    if (it == timers_.end()) {
        byQtId_.erase(at);
        return;
    }
    const Instant now = std::chrono::steady_clock::now();
    if (now < it->second.due) {
        it->second.armedFor = it->second.due;
        arm(it->first, it->second, std::chrono::ceil<std::chrono::milliseconds>(it->second.due - now));
        return;
    }
    byQtId_.erase(at);
    // Out of the table before it runs: the callback may start or cancel timers.
    auto fn = std::move(it->second.fn);
    timers_.erase(it);
    fn();
}

void QtTimerSource::Owner::timerEvent(QTimerEvent* event) { source_->fire(event->timerId()); }

TimerSource& QtTimerSource::instance()
{
    static QtTimerSource* source = new QtTimerSource;
    return *source;
}

double SecureRandom::nextDouble() { return QRandomGenerator::system()->generateDouble(); }
quint32 SecureRandom::nextUInt32() { return QRandomGenerator::system()->generate(); }

QByteArray SecureRandom::bytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return out;
}

RandomSource& SecureRandom::instance()
{
    static SecureRandom* random = new SecureRandom;
    return *random;
}

} // namespace orv
