#pragma once
#include <algorithm>
#include <vector>

namespace orv::bench {

// Timings of one kind of step, in milliseconds.
struct Figures {
    std::vector<double> ms;
    double median()
    {
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[ms.size() / 2];
    }
    double worst() const { return ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end()); }
};

} // namespace orv::bench
