#pragma once
#include <QFont>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QPaintDevice;
class QTextLayout;

namespace orv {

// Layout and painting measure text on one device of 72 dpi, so a font of
// size n points is n units high and every length is in points.
QPaintDevice* sheetPointDevice();

// A sheet text's font: family and weight of base at size points, with the
// fallback family behind it when given.
QFont sheetTextFont(const QFont& base, double size, const std::optional<QFont>& fallback);

struct SheetLineMetrics {
    double width = 0;
    double ascent = 0;
    double descent = 0;
};

// One line of text laid out unwrapped, in its direction, starting at x = 0.
// Layout and painter both go through here, so what is drawn is what was
// measured.
void layoutSheetLine(QTextLayout& layout, Qt::LayoutDirection direction);
SheetLineMetrics measureSheetLine(const QString& text, const QFont& font, Qt::LayoutDirection direction);

// The [start, end) ranges of the lines a layout's text wraps into at the
// width, in its direction; at most maxLines of them (0: all).
std::vector<std::pair<qsizetype, qsizetype>> breakSheetLines(QTextLayout& layout, Qt::LayoutDirection direction,
                                                             double width, int maxLines = 0);

} // namespace orv
