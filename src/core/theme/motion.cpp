/*
 * Animates single numbers and holds the process-wide switch that turns motion off. A request
 * either starts the Qt animation or, with motion off or no duration, jumps to the target; both
 * ways report values through the step callback and finish by calling the completion callback.
 */
#include "core/theme/motion.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace orv {

namespace {
bool& motionFlag()
{
    static bool on = true;
    return on;
}
} // namespace

bool Motion::enabled() { return motionFlag(); }

void Motion::setEnabled(bool on) { motionFlag() = on; }

void Motion::followPlatform()
{
#ifdef Q_OS_WIN
    BOOL animate = TRUE;
    if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0))
        setEnabled(animate != FALSE);
#endif
}

AnimatedValue::AnimatedValue(QObject* owner, double initial, int durationMs, QEasingCurve curve,
                             std::function<void(double)> onStep)
    : QObject(owner), value_(initial), target_(initial), onStep_(std::move(onStep))
{
    anim_.setDuration(durationMs);
    anim_.setEasingCurve(curve);
    connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        value_ = v.toDouble();
        if (onStep_)
            onStep_(value_);
    });
    connect(&anim_, &QVariantAnimation::finished, this, [this] {
        // Taken out before the call, so a callback that starts another animation can store its own
        // completion here.
        if (auto done = std::exchange(onFinished_, {}))
            done();
    });
}

void AnimatedValue::jumpTo(double target)
{
    anim_.stop();
    target_ = target;
    value_ = target;
    if (onStep_)
        onStep_(value_);
    if (auto done = std::exchange(onFinished_, {}))
        done();
}

void AnimatedValue::animateTo(double target, std::function<void()> onFinished)
{
    // Replaces the callback of a run still under way, which is then never called.
    onFinished_ = std::move(onFinished);
    if (!Motion::enabled() || anim_.duration() <= 0) {
        jumpTo(target);
        return;
    }
    anim_.stop();
    target_ = target;
    anim_.setStartValue(value_);
    anim_.setEndValue(target);
    anim_.start();
}

} // namespace orv
