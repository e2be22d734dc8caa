/*
 * Paints the chat wallpaper: a grid of small line drawings over a plain colour, with the content
 * widget on top. doodleLayout computes place, tilt and glyph for each cell, paintDoodles strokes
 * them, and the widget keeps the result in a pixmap so that ordinary repaints only fill and copy.
 * The layout uses no randomness, so the same area gives the same pattern.
 */
#include "features/conversations/presentation/widgets/wa_chat_background.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace orv {

QList<DoodleCell> doodleLayout(const QSizeF& area)
{
    using doodle::kCell;
    QList<DoodleCell> cells;
    const int columns = int(std::ceil(area.width() / kCell));
    const int rows = int(std::ceil(area.height() / kCell));
    for (int r = 0; r <= rows; ++r) {
        for (int c = 0; c <= columns; ++c) {
            // The centre of the cell, half a cell further right in odd rows: row 1, column 0 lies
            // at x = 46 + 46 = 92, y = 92 + 46 = 138.
            const double x = c * kCell + kCell / 2 + (r % 2 == 1 ? kCell / 2 : 0);
            const double y = r * kCell + kCell / 2;
            // The remainder runs from 0 to 6, so the tilt stays within 0.18 radians either way.
            // Row 1, column 0 gives 11 % 7 - 3 = 1, or 0.06.
            const double tilt = double((11 * r + 7 * c) % 7 - 3) * 0.06;
            // The glyph is a remainder of 5 and so a valid index into the five paths of
            // paintDoodles; row 1, column 2 gives 11 % 5 = 1.
            cells.append({QPointF(x, y), tilt, (5 * r + 3 * c) % 5});
        }
    }
    return cells;
}

namespace {
// Builds the outline around the origin, so that the painter's translate puts it on the cell centre
// and rotate turns it in place.
QPainterPath glyphPath(int glyph, double s)
{
    QPainterPath path;
    switch (glyph) {
    case 0: // speech bubble
        path.addRoundedRect(QRectF(-0.6 * s, -0.1 * s - 0.85 * s, 1.2 * s, 1.7 * s), 0.4 * s, 0.4 * s);
        path.moveTo(-0.3 * s, 0.5 * s);
        path.lineTo(-0.55 * s, 0.85 * s);
        break;
    case 1: // heart
        path.moveTo(0, 0.55 * s);
        path.cubicTo(-0.95 * s, -0.15 * s, -0.35 * s, -0.75 * s, 0, -0.2 * s);
        path.cubicTo(0.35 * s, -0.75 * s, 0.95 * s, -0.15 * s, 0, 0.55 * s);
        path.closeSubpath();
        break;
    case 2: // four-pointed sparkle
        path.moveTo(0, -s);
        // The control point at the origin pulls each side inwards, which makes the points sharp.
        path.quadTo(0, 0, s, 0);
        path.quadTo(0, 0, 0, s);
        path.quadTo(0, 0, -s, 0);
        path.quadTo(0, 0, 0, -s);
        path.closeSubpath();
        break;
    case 3: // circle
        path.addEllipse(QPointF(0, 0), 0.7 * s, 0.7 * s);
        break;
    default: // wave
        path.moveTo(-s, 0);
        path.quadTo(-0.5 * s, -0.7 * s, 0, 0);
        path.quadTo(0.5 * s, 0.7 * s, s, 0);
        break;
    }
    return path;
}
} // namespace

void paintDoodles(QPainter& p, const QSizeF& area, const QColor& color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, doodle::kStroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The five outlines are built once per call and shared by all cells, which differ only in the
    // painter's transform.
    QPainterPath glyphs[5];
    for (int g = 0; g < 5; ++g)
        glyphs[g] = glyphPath(g, doodle::kGlyphSize);
    for (const DoodleCell& cell : doodleLayout(area)) {
        // Translate and rotate add up, so each cell has to start from the saved transform.
        p.save();
        p.translate(cell.centre);
        p.rotate(cell.tilt * 180.0 / M_PI);
        p.drawPath(glyphs[cell.glyph]);
        p.restore();
    }
    p.restore();
}

WaChatBackground::WaChatBackground(QColor background, QColor doodle, QWidget* content, QWidget* parent)
    : QWidget(parent), background_(background), doodle_(doodle), content_(content)
{
    // Tells Qt not to clear the area first, so paintEvent must cover the whole rectangle; its
    // background fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content_)
        layout->addWidget(content_);
}

void WaChatBackground::setColors(QColor background, QColor doodle)
{
    // The background is no part of the cache check: the pixmap holds doodles on transparency, so a
    // new background alone needs no redrawing of them.
    background_ = background;
    doodle_ = doodle;
    update();
}

void WaChatBackground::paintEvent(QPaintEvent*)
{
    const qreal ratio = devicePixelRatioF();
    // Drawn again only for a new colour or size.
    if (cache_.isNull() || cachedColor_ != doodle_ || cachedSize_ != size() || cachedRatio_ != ratio) {
        // Sized in device pixels but painted in logical ones: 400 by 300 at ratio 1.5 makes a
        // pixmap of 600 by 450, which keeps the strokes sharp.
        cache_ = QPixmap(size() * ratio);
        cache_.setDevicePixelRatio(ratio);
        cache_.fill(Qt::transparent);
        QPainter cp(&cache_);
        paintDoodles(cp, QSizeF(size()), doodle_);
        cachedColor_ = doodle_;
        cachedSize_ = size();
        cachedRatio_ = ratio;
        ++draws_;
    }
    QPainter p(this);
    p.fillRect(rect(), background_);
    p.drawPixmap(0, 0, cache_);
}

} // namespace orv
