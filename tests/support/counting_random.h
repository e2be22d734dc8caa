#pragma once
#include "core/time/random_source.h"

namespace orv::test {

// 1, 2, 3, … from nextUInt32, so keys made from it can be spelled out.
class CountingRandom final : public RandomSource {
public:
    quint32 last = 0;
    double nextDouble() override { return 0.5; }
    quint32 nextUInt32() override { return ++last; }
    QByteArray bytes(int count) override { return QByteArray(count, '\x2a'); }
};

} // namespace orv::test
