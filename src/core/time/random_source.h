#pragma once
#include <QByteArray>
#include <QtGlobal>

namespace orv {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Uniform in [0, 1).
    virtual double nextDouble() = 0;
    virtual quint32 nextUInt32() = 0;
    virtual QByteArray bytes(int count) = 0;
};

// Backed by the operating system's cryptographically secure generator.
class SecureRandom final : public RandomSource {
public:
    double nextDouble() override;
    quint32 nextUInt32() override;
    QByteArray bytes(int count) override;
    static RandomSource& instance();
};

} // namespace orv
