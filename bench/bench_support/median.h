#pragma once
#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace orv::bench {

// The median wall time of `runs` calls of f, in milliseconds.
template <typename F>
double medianMs(int runs, F&& f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace orv::bench
