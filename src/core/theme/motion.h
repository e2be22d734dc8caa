#pragma once
#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

namespace orv {

// Whether the interface animates. Off under the platform's reduce-motion
// setting and in tests, where every animation jumps to its end at once.
class Motion {
public:
    static bool enabled();
    static void setEnabled(bool on);
    // Takes the platform's setting: on Windows the client-area animation
    // switch of the accessibility settings; elsewhere motion stays on.
    static void followPlatform();
};

// One animated value owned by a widget: animateTo() runs from the current
// value to the target over the duration (or jumps there when motion is off),
// calling onStep with each value.
class AnimatedValue : public QObject {
    Q_OBJECT
public:
    AnimatedValue(QObject* owner, double initial, int durationMs, QEasingCurve curve,
                  std::function<void(double)> onStep);

    double value() const { return value_; }
    double target() const { return target_; }
    bool running() const { return anim_.state() == QAbstractAnimation::Running; }
    void animateTo(double target, std::function<void()> onFinished = {});
    void jumpTo(double target);

private:
    QVariantAnimation anim_;
    double value_;
    double target_;
    std::function<void(double)> onStep_;
    std::function<void()> onFinished_;
};

} // namespace orv
