#pragma once
#include <QRectF>
#include <QString>

class QPainter;

namespace orv {

// Paints the region's bundled flag clipped to a rounded box; a neutral tile
// when the set has no flag for it.
void paintCountryFlag(QPainter& painter, const QString& regionCode, const QRectF& box, double radius);

} // namespace orv
