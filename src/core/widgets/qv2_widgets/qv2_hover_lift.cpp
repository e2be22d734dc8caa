/*
 * Wraps one child in a layout whose top and bottom margins trade two pixels as an animated value
 * runs between 0 and 1. setHovered only picks the target; each animation step calls place, which
 * moves the margins and asks for a repaint, and paintEvent reads the same value to draw the
 * shadow.
 */
#include "core/widgets/qv2_widgets/qv2_hover_lift.h"

#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"

#include <QBoxLayout>
#include <QPainter>

namespace orv {

Qv2HoverLift::Qv2HoverLift(QWidget* child, double radius, QWidget* parent)
    : QWidget(parent), child_(child), radius_(radius),
      anim_(new AnimatedValue(this, 0, 140, QEasingCurve::OutCubic, [this](double t) { place(t); }))
{
    auto* layout = new QVBoxLayout(this);
    // Room for the lift above and the shadow below.
    layout->setContentsMargins(0, 2, 0, 0);
    layout->addWidget(child_);
}

double Qv2HoverLift::lift() const { return anim_->value(); }

void Qv2HoverLift::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    anim_->animateTo(hovered ? 1.0 : 0.0);
}

void Qv2HoverLift::place(double t)
{
    // The margins always add up to 2, so lifting does not change the height asked of the parent: t
    // = 0.5 gives up = 1 and margins 1 and 1.
    const int up = qRound(2 * t);
    layout()->setContentsMargins(0, 2 - up, 0, up);
    update();
}

void Qv2HoverLift::paintEvent(QPaintEvent*)
{
    const double t = lift();
    if (t <= 0 || !child_)
        return;
    // Black at the palette's shadow alpha, 6 down, blur 18, scaled by the lift.
    QColor shadow = Qv2Palette::of(this).pickerShadow();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF box = QRectF(child_->geometry()).translated(0, 6 * t);
    const int steps = 6;
    for (int i = steps; i >= 1; --i) {
        // At t = 1 the rectangles grow by 9, 7.5 and so on down to 1.5, each at a sixth of the
        // alpha, so they add up towards the child and fade outwards.
        const double grow = 9.0 * i / steps * t;
        QColor c = shadow;
        c.setAlphaF(float(shadow.alphaF() * t / steps));
        p.setBrush(c);
        p.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), radius_ + grow, radius_ + grow);
    }
}

} // namespace orv
