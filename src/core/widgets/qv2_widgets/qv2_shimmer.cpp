/*
 * Paints loading placeholders with a moving highlight, and a card that carries them. An endless
 * animation feeds setPhase(), which asks for a repaint, and paintEvent() fills all shapes with the
 * one gradient brush() makes for that phase. The card owns a shimmer, sizes it to its inner
 * rectangle and hands it fresh shapes on every resize.
 */
#include "core/widgets/qv2_widgets/qv2_shimmer.h"

#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QBrush>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

namespace orv {

Qv2Shimmer::Qv2Shimmer(QColor base, QColor highlight, QWidget* parent)
    : QWidget(parent), base_(base), highlight_(highlight), anim_(new QVariantAnimation(this))
{
    anim_->setStartValue(0.0);
    anim_->setEndValue(1.0);
    anim_->setDuration(kPeriodMs);
    anim_->setLoopCount(-1);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setPhase(v.toDouble()); });
}

void Qv2Shimmer::setColors(QColor base, QColor highlight)
{
    base_ = base;
    highlight_ = highlight;
    update();
}

void Qv2Shimmer::setShapes(QList<Shape> shapes)
{
    shapes_ = std::move(shapes);
    update();
}

void Qv2Shimmer::setPhase(double phase)
{
    phase_ = phase;
    update();
}

QBrush Qv2Shimmer::brush() const
{
    // A band a third of the width wide, entering at the left edge and
    // leaving at the right one.
    const double w = std::max(1, width());
    const double band = w / 3;
    // With a width of 300 the band is 100 and its centre runs from -100 to 400. At phase 0 the
    // gradient spans -200 to 0 and at phase 1 it spans 300 to 500, both outside the widget, so the
    // loop restarts without a visible jump.
    const double centre = -band + phase_ * (w + 2 * band);
    QLinearGradient gradient(QPointF(centre - band, 0), QPointF(centre + band, 0));
    gradient.setColorAt(0.0, base_);
    gradient.setColorAt(0.5, highlight_);
    gradient.setColorAt(1.0, base_);
    // Padding carries the base colour on to everything outside the band.
    gradient.setSpread(QGradient::PadSpread);
    return QBrush(gradient);
}

void Qv2Shimmer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(brush());
    for (const Shape& s : shapes_)
        p.drawRoundedRect(s.rect, s.radius, s.radius);
}

void Qv2Shimmer::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (Motion::enabled())
        anim_->start();
}

void Qv2Shimmer::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // Hidden placeholders cost no ticks; showEvent() starts the sweep again.
    anim_->stop();
}

Qv2SkeletonCard::Qv2SkeletonCard(bool dark, int height, double radius, QMargins inset, QColor base, QColor highlight,
                                 QWidget* parent)
    : QWidget(parent), dark_(dark), height_(height), radius_(radius), inset_(inset),
      shimmer_(new Qv2Shimmer(base, highlight, this))
{
    setFixedHeight(height);
    shimmer_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Qv2SkeletonCard::setLook(bool dark, QColor base, QColor highlight)
{
    dark_ = dark;
    shimmer_->setColors(base, highlight);
    update();
}

void Qv2SkeletonCard::paintEvent(QPaintEvent*)
{
    const Qv2Palette p(dark_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_, p.card(), p.cardBorder());
}

// The shapes are relative to the shimmer's own corner, hence the inner size. For right to left, a
// shape at 20 with width 80 in an inner width of 300 moves to 300 - 20 - 80 = 200.
void Qv2SkeletonCard::resizeEvent(QResizeEvent*)
{
    const QRect inner = rect().marginsRemoved(inset_);
    shimmer_->setGeometry(inner);
    QList<Qv2Shimmer::Shape> placed = shapes(inner.width(), inner.height());
    if (layoutDirection() == Qt::RightToLeft) {
        for (auto& shape : placed)
            shape.rect.moveLeft(inner.width() - shape.rect.left() - shape.rect.width());
    }
    shimmer_->setShapes(std::move(placed));
}

} // namespace orv
