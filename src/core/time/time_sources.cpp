#include "core/time/clock.h"
#include "core/time/random_source.h"
#include "core/time/timer_source.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>

namespace orv {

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
    auto* timer = new QTimer(&owner_);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, fn = std::move(fn)] {
        timers_.erase(id);
        timer->deleteLater();
        fn();
    });
    timers_.emplace(id, timer);
    timer->start(delay);
    return id;
}

void QtTimerSource::cancel(TimerId id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    it->second->deleteLater();
    static_cast<QTimer*>(it->second)->stop();
    timers_.erase(it);
}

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
