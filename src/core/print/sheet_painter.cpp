/*
 * Draws a laid-out model onto a paged device, or into PDF bytes by running the same painting over
 * an in-memory writer. The painter is scaled once per page so that the model's points map to
 * device dots, and the items are then drawn in stored order, later ones over earlier ones. Text is
 * laid out again with the helper that measured it, and its runs go out either as font glyphs or as
 * images. Page setup has to reach the device before the page it applies to is started.
 */
#include "core/print/sheet_painter.h"

#include "core/print/sheet_fonts.h"
#include "core/print/sheet_measure.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QSvgRenderer>
#include <QTextLayout>

#include <algorithm>

namespace orv {

namespace {

constexpr int kEmojiDpi = 600;
constexpr int kPdfDpi = 1200;

// The standard formats by their ids, so a printer sees A4 and not a custom
// size of the same points.
QPageSize pageSizeFor(const QSizeF& points)
{
    for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A5}) {
        // Computed from millimetres because Qt's own point sizes are whole numbers: A4 is 210 x
        // 297 mm, so about 595.28 x 841.89 points, too far from 595 x 842 for the 0.01 tolerance.
        const QSizeF standard = QPageSize(id).size(QPageSize::Millimeter) * (72.0 / 25.4);
        if (qAbs(standard.width() - points.width()) < 0.01 && qAbs(standard.height() - points.height()) < 0.01)
            return QPageSize(id);
    }
    return QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch);
}

Failure paintFailed() { return {FailureKind::Unexpected, QStringLiteral("sheet_paint_failed")}; }

void paintRect(QPainter& p, const SheetRectItem& r)
{
    QPainterPath path;
    // A pen straddles its path, so the path moves in by half the border to keep the stroke inside
    // the rect. A 100-point-wide box with a 2-point border gets a 98-point path, and a corner
    // radius of 6 becomes 5.
    const double inset = r.border ? r.borderWidth / 2 : 0;
    const QRectF box = r.rect.adjusted(inset, inset, -inset, -inset);
    if (r.radius > 0)
        path.addRoundedRect(box, std::max(0.0, r.radius - inset), std::max(0.0, r.radius - inset));
    else
        path.addRect(box);
    p.setPen(r.border ? QPen(*r.border, r.borderWidth) : QPen(Qt::NoPen));
    p.setBrush(r.fill ? QBrush(*r.fill) : QBrush(Qt::NoBrush));
    p.drawPath(path);
}

// Each glyph of a colour-font run drawn by the raster engine at a high
// resolution and placed as an image where the shaped run put it.
void paintRasterRun(QPainter& p, const QGlyphRun& run, QPointF origin, double deviceDpi)
{
    // Pixels per point: a 300 dpi device still gets 600 / 72, about 8.3, while a 1200 dpi one gets
    // about 16.7.
    const double scale = std::max<double>(kEmojiDpi, deviceDpi) / 72.0;
    QRawFont big = run.rawFont();
    big.setPixelSize(run.rawFont().pixelSize() * scale);
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
        const QRectF bounds = big.boundingRect(glyphs[i]);
        // Blank glyphs such as spaces have no ink to draw; their advance is already part of the
        // later positions.
        if (bounds.width() < 1 || bounds.height() < 1)
            continue;
        QImage image(qCeil(bounds.width()), qCeil(bounds.height()), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter ip(&image);
            QGlyphRun one;
            one.setRawFont(big);
            one.setGlyphIndexes({glyphs[i]});
            // Glyph bounds are relative to the baseline origin, so the shift brings their top left
            // corner to the image's corner.
            one.setPositions({QPointF(-bounds.x(), -bounds.y())});
            ip.drawGlyphRun(QPointF(0, 0), one);
        }
        // Dividing by the scale turns the enlarged pixel bounds back into points around the
        // glyph's shaped position.
        const QRectF target(origin + positions[i] + bounds.topLeft() / scale, bounds.size() / scale);
        p.drawImage(target, image);
    }
}

void paintText(QPainter& p, const SheetTextItem& t, double deviceDpi)
{
    QTextLayout layout(t.text, t.font, sheetPointDevice());
    layoutSheetLine(layout, t.direction);
    const QString base = sheetFontFamily();
    // The clip is undone after the text so that it doesn't cut the items that follow.
    if (t.clip) {
        p.save();
        p.setClipRect(*t.clip, Qt::IntersectClip);
    }
    p.setPen(t.color);
    // Glyph positions already include the ascent below the line's top, so both branches start from
    // the line box's top left corner, not from the baseline.
    for (const QGlyphRun& run : layout.glyphRuns()) {
        // In a fallback text whatever the base font did not draw is emoji
        // (and the marks that belong to them).
        if (t.fallback && run.rawFont().familyName() != base)
            paintRasterRun(p, run, t.rect.topLeft(), deviceDpi);
        else
            p.drawGlyphRun(t.rect.topLeft(), run);
    }
    if (t.clip)
        p.restore();
}

void paintItem(QPainter& p, const SheetItem& item, double deviceDpi)
{
    // The chain has no final else: an item type added to the variant without a branch here
    // compiles and draws nothing.
    std::visit([&](const auto& it) {
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, SheetRectItem>) {
            paintRect(p, it);
        } else if constexpr (std::is_same_v<T, SheetTextItem>) {
            paintText(p, it, deviceDpi);
        } else if constexpr (std::is_same_v<T, SheetSvgItem>) {
            QSvgRenderer svg(it.svg);
            svg.render(&p, it.rect);
        } else if constexpr (std::is_same_v<T, SheetQrItem>) {
            // All cells fill as one path, which by default uses the odd-even rule, so cells must
            // not overlap or the shared area would stay unpainted.
            QPainterPath path;
            for (const QRectF& c : it.cells)
                path.addRect(c);
            p.fillPath(path, it.color);
        } else if constexpr (std::is_same_v<T, SheetImageItem>) {
            p.drawImage(it.rect, it.image);
        }
    }, item);
}

} // namespace

Result<void> paintSheet(const SheetModel& model, QPagedPaintDevice& device)
{
    if (model.pages.empty())
        return fail(paintFailed());
    // A printer set up for the sheet's format keeps the user's page setup.
    auto fit = [&](const SheetPage& page) {
        const QSizeF current = device.pageLayout().fullRect(QPageLayout::Point).size();
        // Half a point of slack lets a device set to A4, reported as 595 x 842, pass for the
        // model's 595.28 x 841.89.
        if (qAbs(current.width() - page.size.width()) > 0.5 || qAbs(current.height() - page.size.height()) > 0.5)
            device.setPageSize(pageSizeFor(page.size));
        device.setPageOrientation(QPageLayout::Portrait);
        device.setPageMargins(QMarginsF(0, 0, 0, 0));
    };
    // Must come before begin, which starts the first page with the setup in force.
    fit(model.pages.front());
    QPainter p;
    if (!p.begin(&device))
        return fail(paintFailed());
    const double dpi = device.logicalDpiX();
    for (size_t i = 0; i < model.pages.size(); ++i) {
        const SheetPage& page = model.pages[i];
        if (i > 0) {
            // Set before newPage, so the new size applies to the page about to start.
            if (page.size != model.pages[i - 1].size)
                fit(page);
            if (!device.newPage()) {
                p.end();
                return fail(paintFailed());
            }
        }
        // The transform outlives newPage; without the reset, a second page at 1200 dpi would be
        // scaled by 16.67 twice.
        p.resetTransform();
        p.scale(dpi / 72.0, device.logicalDpiY() / 72.0);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRectF(QPointF(0, 0), page.size), page.background);
        for (const SheetItem& item : page.items)
            paintItem(p, item, dpi);
    }
    if (!p.end())
        return fail(paintFailed());
    return {};
}

Result<QByteArray> writeSheetPdf(const SheetModel& model, const QString& title)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Set before painting, since paintSheet derives its scale from the writer's resolution.
        writer.setResolution(kPdfDpi);
        writer.setCreator(QStringLiteral("Orvessa"));
        if (!title.isEmpty())
            writer.setTitle(title);
        // On failure the partly written bytes are dropped and only the error is returned.
        if (Result<void> painted = paintSheet(model, writer); !painted)
            return fail(painted.error());
    }
    return bytes;
}

} // namespace orv
