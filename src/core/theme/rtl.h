#pragma once
#include <QRect>
#include <QRectF>

class QPainter;
class QWidget;

// Mirroring for anything painted by hand; layouts mirror themselves.
namespace orv::rtl {

bool isRtl(const QWidget* widget);
bool isRtl(Qt::LayoutDirection direction);

// The rectangle as it lies in a right-to-left container (unchanged in
// left-to-right).
QRect visual(Qt::LayoutDirection direction, const QRect& container, const QRect& logical);
QRectF visual(Qt::LayoutDirection direction, const QRectF& container, const QRectF& logical);

// x measured from the start edge (left in LTR, right in RTL).
qreal startX(Qt::LayoutDirection direction, qreal width, qreal fromStart);

// Leading / trailing alignment made absolute for the direction.
Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment);

// Flips the painter horizontally inside a box of the given width when the
// direction is right-to-left, so LTR drawing code paints mirrored (chevrons,
// arrows).
void mirrorPainter(QPainter& painter, Qt::LayoutDirection direction, qreal width);

} // namespace orv::rtl
