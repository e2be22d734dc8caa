/*
 * Loads SVG icons from the application's resources, recolours them and draws them through two
 * static caches: source bytes by name list, and parsed renderers by name and colour. paintIcon
 * asks for a renderer, which reads the source only on a miss. The caches have no lock, so calls
 * must stay on one thread.
 */
#include "core/widgets/qv2_widgets/qv2_icon.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace orv {

namespace {

QByteArray svgSource(const QString& names)
{
    static QHash<QString, QByteArray> cache;
    if (auto it = cache.constFind(names); it != cache.cend())
        return *it;
    QByteArray data;
    for (const QString& name : names.split(u'|')) {
        QFile f(QStringLiteral(":/icons/lucide/") + name + QStringLiteral(".svg"));
        if (f.open(QIODevice::ReadOnly)) {
            data = f.readAll();
            break;
        }
    }
    data.replace("stroke-width=\"2\"", "stroke-width=\"1.5\"");
    // A failed search is stored too, as empty bytes, so a name with no icon is looked for only
    // once.
    cache.insert(names, data);
    return data;
}

QSvgRenderer* renderer(const QString& name, const QColor& color)
{
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    const QString key = name + QLatin1Char('#') + QString::number(color.rgba(), 16);
    if (auto it = cache.constFind(key); it != cache.cend())
        return it->get();
    QByteArray src = svgSource(name);
    if (src.isEmpty())
        return nullptr;
    src.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    auto r = std::make_shared<QSvgRenderer>(src);
    if (!r->isValid())
        return nullptr;
    cache.insert(key, r);
    // The cache keeps ownership and drops no entry, so the raw pointer outlives the call.
    return r.get();
}

} // namespace

bool hasIcon(const QString& name) { return !svgSource(name).isEmpty(); }

void paintIcon(QPainter& painter, const QString& name, const QRectF& box, const QColor& color)
{
    QSvgRenderer* r = renderer(name, color);
    if (!r)
        return;
    painter.save();
    // The SVG got only the RGB part, so alpha is applied here, on top of the painter's own: 0.5
    // and 0.5 draw at 0.25.
    painter.setOpacity(painter.opacity() * color.alphaF());
    r->render(&painter, box);
    painter.restore();
}

} // namespace orv
