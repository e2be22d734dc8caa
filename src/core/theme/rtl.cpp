/*
 * Mirrors hand-painted geometry for right-to-left by reflecting x inside the container, and passes
 * left-to-right input through unchanged.
 */
#include "core/theme/rtl.h"

#include <QPainter>
#include <QStyle>
#include <QWidget>

namespace orv::rtl {

bool isRtl(const QWidget* widget) { return widget && widget->layoutDirection() == Qt::RightToLeft; }

bool isRtl(Qt::LayoutDirection direction) { return direction == Qt::RightToLeft; }

QRect visual(Qt::LayoutDirection direction, const QRect& container, const QRect& logical)
{
    return QStyle::visualRect(direction, container, logical);
}

QRectF visual(Qt::LayoutDirection direction, const QRectF& container, const QRectF& logical)
{
    if (!isRtl(direction))
        return logical;
    QRectF r = logical;
    // The gap on one side becomes the gap on the other: in a container from 0 to 100, a rectangle
    // from 10 to 30 moves to 70 to 90.
    r.moveLeft(container.left() + container.right() - logical.right());
    return r;
}

qreal startX(Qt::LayoutDirection direction, qreal width, qreal fromStart)
{
    return isRtl(direction) ? width - fromStart : fromStart;
}

Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment)
{
    return QStyle::visualAlignment(direction, alignment);
}

void mirrorPainter(QPainter& painter, Qt::LayoutDirection direction, qreal width)
{
    if (!isRtl(direction))
        return;
    // Translating first makes x land at width - x: with width 20, 5 maps to 15. The transform
    // stays on the painter, so a caller that draws on must save and restore it.
    painter.translate(width, 0);
    painter.scale(-1, 1);
}

} // namespace orv::rtl
