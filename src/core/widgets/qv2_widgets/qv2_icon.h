#pragma once
#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace orv {

// Icons of the bundled line-icon set (":/icons/lucide/<name>.svg"), drawn
// at stroke 1.5 in one colour. A name may list aliases separated by '|'
// ("triangle-alert|alert-triangle"): the first one bundled is used.
namespace icons {
inline QString refresh() { return QStringLiteral("refresh-cw"); }
inline QString plus() { return QStringLiteral("plus"); }
inline QString clock() { return QStringLiteral("clock"); }
inline QString chat() { return QStringLiteral("message-circle"); }
inline QString phone() { return QStringLiteral("phone"); }
inline QString copy() { return QStringLiteral("copy"); }
inline QString check() { return QStringLiteral("check"); }
inline QString close() { return QStringLiteral("x"); }
inline QString warning() { return QStringLiteral("triangle-alert|alert-triangle"); }
inline QString circleCheck() { return QStringLiteral("circle-check|check-circle"); }
inline QString circleAlert() { return QStringLiteral("circle-alert|alert-circle"); }
inline QString info() { return QStringLiteral("info"); }
inline QString bug() { return QStringLiteral("bug"); }
inline QString chevronLeft() { return QStringLiteral("chevron-left"); }
inline QString chevronRight() { return QStringLiteral("chevron-right"); }
inline QString chevronDown() { return QStringLiteral("chevron-down"); }
} // namespace icons

// Whether an icon of that name is bundled.
bool hasIcon(const QString& name);
// Paints the icon into box; nothing when it is not bundled.
void paintIcon(QPainter& painter, const QString& name, const QRectF& box, const QColor& color);

} // namespace orv
