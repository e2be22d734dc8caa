/*
 * Draws a looping logo in which four tiles fly out from the centre, hold and draw back while a dot
 * in the middle pulses. One animation moves t_ from 0 to 1 and asks for a repaint; paintEvent
 * derives the whole picture from t_ through tileExtension and dotPulse. With motion off, t_ stays
 * at 0.5.
 */
#include "features/account/presentation/widgets/animated_orvessa_logo.h"

#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv {

AnimatedOrvessaLogo::AnimatedOrvessaLogo(LogoAssembleVariant, AmberDotMode, int size, QWidget* parent)
    : QWidget(parent), size_(size), anim_(new QVariantAnimation(this))
{
    setFixedSize(size, size);
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    anim_->setDuration(kCycleMs);
    // -1 repeats without end.
    anim_->setLoopCount(-1);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        t_ = v.toDouble();
        update();
    });
    if (Motion::enabled())
        anim_->start();
    else
        t_ = 0.5; // assembled
}

// Tile i starts 0.09 * i into the cycle. Tile 3 waits until 0.27, is out by 0.57, holds to 0.8 and
// is back at 0.97. OutBack overshoots, so the result can pass 1.
double AnimatedOrvessaLogo::tileExtension(int i, double t)
{
    const double s = 0.09 * i;
    if (t < s)
        return 0;
    if (t < s + 0.3)
        return QEasingCurve(QEasingCurve::OutBack).valueForProgress((t - s) / 0.3);
    if (t < 0.8)
        return 1;
    if (t < 0.97)
        return 1 - QEasingCurve(QEasingCurve::InCubic).valueForProgress((t - 0.8) / 0.17);
    return 0;
}

// A cosine bump from 0.50 to 0.82 with its peak of 1 at 0.66; at 0.58, d is 0.5 and so is the
// result. It reaches 0 at both edges, so nothing jumps.
double AnimatedOrvessaLogo::dotPulse(double t)
{
    const double d = std::abs(t - 0.66) / 0.16;
    return d < 1 ? 0.5 + 0.5 * std::cos(std::numbers::pi * d) : 0;
}

void AnimatedOrvessaLogo::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double S = size_;
    const QPointF c(S / 2, S / 2);
    p.setBrush(QColor::fromRgba(brand::primary));
    p.drawRoundedRect(QRectF(0, 0, S, S), 0.16 * S, 0.16 * S);

    static constexpr int dirs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const double side = 0.4144 * S;
    for (int i = 0; i < 4; ++i) {
        const double e = tileExtension(i, t_);
        const double scale = 0.3 + 0.7 * e;
        const double s = side * scale;
        const QPointF centre = c + QPointF(dirs[i][0], dirs[i][1]) * (0.2178 * S * e);
        // The overshoot may enlarge and shift the tile, but opacity must stay within 0 and 1.
        p.setOpacity(std::clamp(e, 0.0, 1.0));
        p.setBrush(i == 0 ? QColor::fromRgba(brand::logoAmber) : QColor(Qt::white));
        p.drawRoundedRect(QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s), 0.1436 * s, 0.1436 * s);
    }
    p.setOpacity(1);

    const double g = dotPulse(t_);
    const double k = 1 + 0.18 * g;
    const double ring = 0.14 * S * k, dot = 0.102 * S * k;
    if (g > 0.01) {
        QColor glow = QColor::fromRgba(brand::logoAmberDot);
        glow.setAlphaF(float(0.55 * g * 0.5));
        const double r = dot / 2 + 1 + 2 * g + (4 + 14 * g) / 2;
        p.setBrush(glow);
        p.drawEllipse(c, r, r);
    }
    // The ring in the background colour goes under the dot and sets it off from the tiles.
    p.setBrush(QColor::fromRgba(brand::primary));
    p.drawEllipse(c, ring / 2, ring / 2);
    p.setBrush(QColor::fromRgba(brand::logoAmberDot));
    p.drawEllipse(c, dot / 2, dot / 2);
}

} // namespace orv
