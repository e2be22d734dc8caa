#pragma once
#include <QWidget>

class QVariantAnimation;

namespace orv {

enum class LogoAssembleVariant { staggered };
enum class AmberDotMode { pulse };

// The brand mark assembling itself: four tiles fly out one after another,
// stay, and fall back into the centre; the amber dot glows once per cycle.
class AnimatedOrvessaLogo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCycleMs = 1900;

    AnimatedOrvessaLogo(LogoAssembleVariant variant, AmberDotMode dotMode, int size, QWidget* parent = nullptr);

    // Extension of tile i at cycle position t (0..1), overshooting when
    // flying out.
    static double tileExtension(int i, double t);
    // Glow strength of the dot at t: one bump around the assembled phase.
    static double dotPulse(double t);

    double t() const { return t_; }
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int size_;
    double t_ = 0;
    QVariantAnimation* anim_;
};

} // namespace orv
