#pragma once
#include "core/print/sheet_block.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <vector>

namespace orv {

// One run of a paragraph set in its own font, size and colour.
struct SheetSpan {
    QString text;
    QFont font;
    double size = 9;
    QColor color = sheet::ink;
};

// Runs set as one paragraph: lines break across them as one text would, as
// many lines as it takes; each line is a row of its runs' parts in the
// paragraph's direction, starting at its start side. A part reads in the
// direction of its own script; the spaces at a part's edges become gaps.
SheetBlock sheetSpans(std::vector<SheetSpan> spans, Qt::LayoutDirection direction);

} // namespace orv
