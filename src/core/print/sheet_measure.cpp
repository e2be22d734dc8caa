/*
 * Sets text in points on one shared 72 dpi image, either as a single unwrapped line or as a
 * wrapped paragraph. Measuring a line reuses the single-line helper before reading its metrics,
 * while wrapping yields character ranges and no positions.
 */
#include "core/print/sheet_measure.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

#include <algorithm>

namespace orv {

QPaintDevice* sheetPointDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        // 72 / 0.0254 is about 2834.6 and rounds to 2835 dots per metre, which Qt reads back as 72
        // dpi.
        const int dotsPerMeter = qRound(72.0 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

QFont sheetTextFont(const QFont& base, double size, const std::optional<QFont>& fallback)
{
    QFont f = base;
    if (fallback)
        f.setFamilies({base.family(), fallback->family()});
    f.setPointSizeF(size);
    // Without hinting, advances scale evenly with the size, so widths measured at 72 dpi hold at a
    // printer's resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void layoutSheetLine(QTextLayout& layout, Qt::LayoutDirection direction)
{
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    // AlignLeft alone is mirrored for right-to-left text and would push the line to the far end of
    // its 1e7-wide box.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(1e7);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

SheetLineMetrics measureSheetLine(const QString& text, const QFont& font, Qt::LayoutDirection direction)
{
    if (text.isEmpty()) {
        // Empty text has no width but keeps the font's line height.
        const QFontMetricsF m(font, sheetPointDevice());
        return {0, m.ascent(), m.descent()};
    }
    QTextLayout layout(text, font, sheetPointDevice());
    layoutSheetLine(layout, direction);
    const QTextLine line = layout.lineAt(0);
    return {line.naturalTextWidth(), line.ascent(), line.descent()};
}

std::vector<std::pair<qsizetype, qsizetype>> breakSheetLines(QTextLayout& layout, Qt::LayoutDirection direction,
                                                             double width, int maxLines)
{
    QTextOption option;
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<std::pair<qsizetype, qsizetype>> lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(0.0, width));
        // Empty text still yields one valid line, of length zero; stopping here gives it no range.
        if (line.textLength() <= 0)
            break;
        lines.emplace_back(line.textStart(), line.textStart() + line.textLength());
        if (maxLines > 0 && int(lines.size()) >= maxLines)
            break;
    }
    layout.endLayout();
    return lines;
}

} // namespace orv
