#pragma once
// How long the calling thread's event loop was kept from running, for the
// benchmarks that must show work stays off the UI thread.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace orv::bench {

// CPU time used by the calling thread so far.
inline double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The largest lateness of a repeating timer on this thread.
class StallProbe {
public:
    static constexpr std::chrono::milliseconds kInterval{2};

    StallProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(kInterval);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double stallMs = double(clock_.nsecsElapsed()) / 1e6 - double(kInterval.count());
            clock_.restart();
            const double cpuMs = threadCpuMs();
            const double busyMs = cpuMs - lastCpuMs_;
            if (stallMs > maxStallMs_) {
                maxStallMs_ = stallMs;
                busyInMaxStallMs_ = busyMs;
            }
            maxBusyMs_ = std::max(maxBusyMs_, busyMs);
            lastCpuMs_ = cpuMs;
        });
    }

    void start()
    {
        lastCpuMs_ = threadCpuMs();
        clock_.start();
        timer_.start();
    }
    void stop() { timer_.stop(); }
    double maxStallMs() const { return maxStallMs_; }
    // CPU time the thread spent within that largest gap; the rest of it was
    // the machine running something else.
    double busyInMaxStallMs() const { return busyInMaxStallMs_; }
    // The most CPU time the thread spent between two ticks: the stall its
    // own work makes, whatever else the machine was running.
    double maxBusyMs() const { return maxBusyMs_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double maxStallMs_ = 0;
    double busyInMaxStallMs_ = 0;
    double maxBusyMs_ = 0;
    double lastCpuMs_ = 0;
};

} // namespace orv::bench
