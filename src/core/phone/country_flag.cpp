/*
 * Draws a region's SVG flag from the Qt resources into a rounded box, keeping one parsed renderer
 * per lower-cased code, or a translucent grey tile when none loads.
 */
#include "core/phone/country_flag.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <memory>

namespace orv {

namespace {

QSvgRenderer* flagRenderer(const QString& regionCode)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    const QString key = regionCode.toLower();
    if (auto it = cache.constFind(key); it != cache.cend())
        return it->get();
    auto r = std::make_shared<QSvgRenderer>(QStringLiteral(":/flags/") + key + QStringLiteral(".svg"));
    // A failed load is cached as a null pointer too, so a region without a flag costs one lookup
    // from then on and goes straight to the tile.
    if (!r->isValid())
        r.reset();
    cache.insert(key, r);
    return r.get();
}

} // namespace

void paintCountryFlag(QPainter& painter, const QString& regionCode, const QRectF& box, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.setClipPath(clip);
    if (QSvgRenderer* r = flagRenderer(regionCode)) {
        r->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        r->render(&painter, box);
    } else {
        painter.fillRect(box, QColor(0x80, 0x80, 0x80, 0x40));
    }
    painter.restore();
}

} // namespace orv
