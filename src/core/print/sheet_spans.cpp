/*
 * Sets differently styled runs of text as one paragraph. The returned builder does the work when
 * it is called with a width: it cleans and joins the texts, has Qt break the joined text into
 * lines, then cuts each line back into its runs' parts and emits them as a row. Offsets into the
 * joined text tie these stages together, so breaking and cutting must see the same string.
 */
#include "core/print/sheet_spans.h"

#include "core/l10n/text_direction.h"

#include "core/print/sheet_layout.h"
#include "core/print/sheet_measure.h"
#include "core/print/sheet_text.h"

#include <QTextCharFormat>
#include <QTextLayout>

#include <algorithm>

namespace orv {

namespace {

// A half-open range of the joined text. The span points into the builder's own vector, so a run
// must not outlive the builder call.
struct Run {
    qsizetype start = 0;
    qsizetype end = 0;
    const SheetSpan* span = nullptr;
};

qsizetype leadingSpaces(const QString& s)
{
    qsizetype n = 0;
    while (n < s.size() && s.at(n).isSpace())
        ++n;
    return n;
}

qsizetype trailingSpaces(const QString& s)
{
    qsizetype n = 0;
    while (n < s.size() && s.at(s.size() - 1 - n).isSpace())
        ++n;
    return n;
}

// The paragraph's lines as [start, end) ranges of its text.
std::vector<std::pair<qsizetype, qsizetype>> breakLines(const QString& text, const std::vector<Run>& runs,
                                                        Qt::LayoutDirection direction, double width)
{
    // Without a usable width nothing can be broken, so the whole text is one line.
    if (width <= 0)
        return {{0, text.size()}};
    // Needs at least one run; the builder returns early when there is none.
    QTextLayout layout(text, sheetTextFont(runs.front().span->font, runs.front().span->size, std::nullopt),
                       sheetPointDevice());
    QList<QTextLayout::FormatRange> formats;
    for (const Run& r : runs) {
        QTextCharFormat format;
        format.setFont(sheetTextFont(r.span->font, r.span->size, std::nullopt));
        formats.append({int(r.start), int(r.end - r.start), format});
    }
    layout.setFormats(formats);
    return breakSheetLines(layout, direction, width);
}

} // namespace

SheetBlock sheetSpans(std::vector<SheetSpan> spans, Qt::LayoutDirection direction)
{
    return SheetBuilder{[spans = std::move(spans), direction](double width) -> SheetBlock {
        QString text;
        std::vector<Run> runs;
        for (const SheetSpan& s : spans) {
            // Line feeds come back as line separators, which would force a break; as spaces they
            // let "a\nb" flow as "a b".
            const QString safe = QString(sheetSafeText(s.text)).replace(QChar::LineSeparator, u' ');
            if (safe.isEmpty())
                continue;
            // Offsets are taken before the text is appended: "Name: " and "Ali" become [0, 6) and
            // [6, 9).
            runs.push_back({text.size(), text.size() + safe.size(), &s});
            text += safe;
        }
        SheetColumn column{.crossAlign = SheetCrossAlign::stretch};
        if (runs.empty())
            return column;
        for (const auto& [lineStart, lineEnd] : breakLines(text, runs, direction, width)) {
            SheetRow row{.crossAlign = SheetCrossAlign::end, .direction = direction};
            for (const Run& r : runs) {
                // The part of this run on this line: run [0, 6) on line [4, 9) gives [4, 6).
                const qsizetype from = std::max(lineStart, r.start);
                const qsizetype to = std::min(lineEnd, r.end);
                if (from >= to)
                    continue;
                const QString part = text.mid(from, to - from);
                const double space = sheetSpaceWidth(r.span->font, r.span->size);
                // Spaces at the line's start or end make no gap, so the rows stay flush with their
                // edges.
                const qsizetype lead = from == lineStart ? 0 : leadingSpaces(part);
                const QString words = part.trimmed();
                if (lead > 0 && !row.children.empty())
                    row.children.push_back(hspace(space * double(lead)));
                if (!words.isEmpty())
                    row.children.push_back(SheetText{.text = words,
                                                     .font = r.span->font,
                                                     .size = r.span->size,
                                                     .color = r.span->color,
                                                     .direction = paragraphDirection(words, Qt::RightToLeft),
                                                     .clip = true});
                // A part of spaces alone was already counted in full as leading space; counting it
                // here too would double the gap.
                const qsizetype trail = to == lineEnd ? 0 : (words.isEmpty() ? 0 : trailingSpaces(part));
                if (trail > 0)
                    row.children.push_back(hspace(space * double(trail)));
            }
            column.children.push_back(std::move(row));
        }
        return column;
    }};
}

} // namespace orv
