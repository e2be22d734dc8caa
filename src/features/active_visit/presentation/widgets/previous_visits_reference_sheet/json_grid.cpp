/*
 * Lays out and paints a read-only table of texts in a scrolling viewport. A new table, font or
 * locale runs relayout, which measures the texts and stores column lefts and row tops as running
 * sums; cell rectangles, content size, scroll ranges, header hits and the choice of visible cells
 * are read from those sums. Some long cells get only a line count there and are really wrapped
 * when first painted or asked for, so const methods can still fill in a cell. Dragging with the
 * left button pans sideways, and resting on a header cell shows its full key.
 */
#include "features/active_visit/presentation/widgets/previous_visits_reference_sheet/json_grid.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>

namespace orv {

namespace {

// The first column keeps this width whatever its texts are.
constexpr int kIndexWidth = 56;
constexpr int kMinWidth = 96;
// Both limits include the padding, so the widest column leaves 280 - 2 * 12 = 256 for its text.
constexpr int kMaxWidth = 280;
constexpr int kPadH = 12;
constexpr int kPadV = 9;
constexpr int kHeaderPadV = 11;
constexpr int kMaxLines = 3;
// Room around the framed table for its shadow.
constexpr int kMargin = 12;
constexpr double kRadius = 12;
constexpr auto kTooltipDelay = std::chrono::milliseconds(500);

const QString kEmpty = QStringLiteral("–");
// How far a summed estimate may stray from the shaped width.
constexpr double kEstimateSlack = 1.15;
// How many texts of a column, the widest by estimate, are shaped to get their exact width.
constexpr std::size_t kMeasuredPerColumn = 8;

// Text widths in one font. Shaping a text is slow next to adding up its
// characters' own widths, which is close for scripts that neither join nor
// combine; those texts are only estimated where a bound is enough.
class Advances {
public:
    // -1 marks a character that has not been measured yet.
    explicit Advances(const QFont& font) : metrics_(font) { ascii_.fill(-1); }

    // Adds up the widths of single characters, measuring each distinct one once. Gives nothing as
    // soon as the text holds a character from U+0300 on, where the combining marks begin; the
    // caller then has to shape the text.
    std::optional<double> estimate(const QString& text)
    {
        double width = 0;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u >= 0x0300)
                return std::nullopt;
            if (u < 128) {
                if (ascii_[u] < 0)
                    ascii_[u] = metrics_.horizontalAdvance(ch);
                width += ascii_[u];
            } else {
                auto it = others_.find(u);
                if (it == others_.end())
                    it = others_.emplace(u, metrics_.horizontalAdvance(ch)).first;
                width += it->second;
            }
        }
        return width;
    }
    double exact(const QString& text) const { return metrics_.horizontalAdvance(text); }
    // The lines a text of estimated widths takes wrapped at spaces (words
    // longer than a line broken anywhere), at most maxLines.
    int lines(const QString& text, double width, int maxLines)
    {
        // A space is ASCII, so its estimate exists and the fallback of 0 is not reached.
        const double space = estimate(QStringLiteral(" ")).value_or(0);
        int count = 1;
        double used = 0;
        for (const QStringView word : QStringView(text).split(u' ', Qt::SkipEmptyParts)) {
            // A word that cannot be estimated counts as one full line.
            double w = estimate(word.toString()).value_or(width);
            if (used > 0 && used + space + w <= width) {
                used += space + w;
                continue;
            }
            if (used > 0)
                ++count;
            // A word wider than the line uses up whole lines: at width 256 a first word of 600
            // leaves 344, then 88, and the count goes from 1 to 3. The width must be above zero,
            // since only subtracting it ends this loop.
            while (w > width) {
                ++count;
                w -= width;
            }
            used = w;
            if (count >= maxLines)
                return maxLines;
        }
        return std::min(count, maxLines);
    }

private:
    QFontMetricsF metrics_;
    std::array<double, 128> ascii_;
    std::unordered_map<char16_t, double> others_;
};

// Moves table coordinates to content coordinates, past the margin and the one-pixel frame line:
// the table's corner lies at 13, 13. Scrolling is not included.
QRect contentBox(int x, int y, int w, int h) { return {kMargin + 1 + x, kMargin + 1 + y, w, h}; }

} // namespace

// The timer source is dereferenced at once, so it must not be null.
JsonGrid::JsonGrid(bool dark, QWidget* parent, TimerSource* timers)
    : QAbstractScrollArea(parent), dark_(dark),
      tooltipTimer_(std::make_unique<ScopedTimer>(*timers))
{
    setObjectName(QStringLiteral("JsonGrid"));
    // Column positions are counted from the left, so the grid and its viewport stay left to right
    // in a right-to-left interface too.
    setLayoutDirection(Qt::LeftToRight);
    setFrameShape(QFrame::NoFrame);
    viewport()->setLayoutDirection(Qt::LeftToRight);
    // Without tracking, moves arrive only while a button is down and the header tooltips would not
    // start.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(24);
    verticalScrollBar()->setSingleStep(24);
    setAccessibleRoleOf(this, QAccessible::Table);
    nameByText(this, [this] { return AppLocalizations::of(locale()).visitPreviousVisits(); });
}

JsonGrid::~JsonGrid() = default;

void JsonGrid::setTable(JsonTable table)
{
    table_ = std::move(table);
    relayout();
}

// Works in two passes, because a row's height depends on the final column widths, and a width on
// all rows of its column. The scroll ranges come last, as they need both running sums and the
// header height.
void JsonGrid::relayout()
{
    const Qv2Palette pal(dark_);
    headerFont_ = qv2Tabular(qv2Text(this, {.size = 12, .weight = weight::extraBold, .letterSpacing = 0.2})).font(font());
    indexFont_ = qv2Tabular(qv2Text(this, {.size = 13.5, .weight = weight::semibold})).font(font());
    numberFont_ = indexFont_;
    textFont_ = qv2Text(this, {.size = 13.5, .weight = weight::medium}).font(font());
    lineHeight_ = 13.5 * 1.35;

    const int rows = int(table_.rows.size());
    const std::size_t count = std::size_t(table_.columns.size());
    columns_.clear();
    columns_.reserve(count);
    // Cells are stored row by row, at row * count + column. Assigning fresh ones also drops the
    // lines wrapped for the former widths or fonts.
    cells_.assign(std::size_t(rows) * count, Cell{});
    const QFontMetricsF headerMetrics(headerFont_);
    // One width cache for each font, as the same character may differ in width between them.
    Advances numbers(numberFont_);
    Advances texts(textFont_);
    for (std::size_t c = 0; c < count; ++c) {
        const QString& key = table_.columns[qsizetype(c)];
        Column column{key, table_.isNumericColumn(key), kIndexWidth};
        const bool index = c == 0;
        Advances& advances = column.numeric ? numbers : texts;
        // Starting from the key's width lets a column grow to fit its header, up to the maximum.
        double widest = headerMetrics.horizontalAdvance(key);
        // The widest cell: the few widest by estimate measured exactly, the
        // rest by their estimate (within a few pixels of the padding).
        std::vector<std::pair<double, std::size_t>> estimates;
        for (int r = 0; r < rows; ++r) {
            const std::size_t at = std::size_t(r) * count + c;
            Cell& cell = cells_[at];
            cell.text = table_.cellText(r, key);
            if (index || cell.text.isEmpty())
                continue;
            if (const auto estimate = advances.estimate(cell.text))
                estimates.emplace_back(*estimate, at);
            else
                widest = std::max(widest, advances.exact(cell.text));
        }
        const std::size_t measured = std::min(estimates.size(), kMeasuredPerColumn);
        std::partial_sort(estimates.begin(), estimates.begin() + std::ptrdiff_t(measured), estimates.end(),
                          std::greater<>());
        // Once the maximum is reached, more shaping cannot change the width, which is clamped
        // below.
        for (std::size_t i = 0; i < measured && widest < kMaxWidth; ++i)
            widest = std::max(widest, advances.exact(cells_[estimates[i].second].text));
        if (estimates.size() > measured)
            widest = std::max(widest, estimates[measured].first);
        // A widest text of 120.3 gives 121 + 24 = 145; one of 40 gives 64, raised to 96; one of
        // 300 gives 324, cut to 280.
        if (!index)
            column.width = std::clamp(int(std::ceil(widest)) + 2 * kPadH, kMinWidth, kMaxWidth);
        columns_.push_back(column);
    }
    // Texts wider than their column wrap, up to three lines. Rows take the
    // estimated line count of a text without joining or combining script,
    // which is wrapped to that count when first painted.
    rowTops_.assign(std::size_t(rows) + 1, 0);
    for (int r = 0; r < rows; ++r) {
        int lines = 1;
        for (std::size_t c = 1; c < count; ++c) {
            Cell& cell = cells_[std::size_t(r) * count + c];
            // Only columns at the maximum width get wrapped cells; elsewhere a cell keeps no lines
            // and is drawn as one text.
            if (cell.text.isEmpty() || columns_[c].width < kMaxWidth)
                continue;
            Advances& advances = columns_[c].numeric ? numbers : texts;
            const QFont& font = columns_[c].numeric ? numberFont_ : textFont_;
            const double inner = columns_[c].width - 2 * kPadH;
            const bool breaks = cell.text.contains(u'\n');
            const auto estimate = advances.estimate(cell.text);
            // With 256 of room, an estimate up to about 222 is taken to fit and one above 294.4 to
            // need wrapping. Only those between, and texts without an estimate, are shaped here. A
            // text with line breaks skips these shortcuts and is wrapped right away.
            if (!breaks && estimate && *estimate * kEstimateSlack <= inner)
                continue;
            if (!breaks && estimate && *estimate > inner * kEstimateSlack) {
                // A count above zero marks the cell as still to be wrapped. It later serves as the
                // line limit, so the wrapped text keeps to the height reserved here.
                cell.wrapLines = advances.lines(cell.text, inner, kMaxLines);
                lines = std::max(lines, cell.wrapLines);
                continue;
            }
            if (!breaks && advances.exact(cell.text) <= inner)
                continue;
            cell.lines = wrapTextLines(cell.text, font, inner, kMaxLines);
            lines = std::max(lines, int(cell.lines.size()));
        }
        // The tallest cell sets the row's height: one line takes 19 + 18 = 37 pixels, three take
        // 55 + 18 = 73. The extra last entry is the height of all rows together.
        rowTops_[std::size_t(r) + 1] = rowTops_[std::size_t(r)] + int(std::ceil(lines * lineHeight_)) + 2 * kPadV;
    }
    // Widths of 56, 96 and 280 give lefts of 0, 56, 152 and 432, the last being the table's width.
    columnLefts_.assign(count + 1, 0);
    for (std::size_t c = 0; c < count; ++c)
        columnLefts_[c + 1] = columnLefts_[c] + columns_[c].width;
    headerHeight_ = int(std::ceil(headerMetrics.height())) + 2 * kHeaderPadV;
    updateScrollBars();
    viewport()->update();
}

int JsonGrid::rowHeight(int row) const { return rowTops_[std::size_t(row) + 1] - rowTops_[std::size_t(row)]; }

// In content coordinates, before scrolling. A negative row means the header.
QRect JsonGrid::cellRect(int row, int column) const
{
    const int x = columnLefts_[std::size_t(column)];
    const int w = columns_[std::size_t(column)].width;
    if (row < 0)
        return contentBox(x, 0, w, headerHeight_);
    return contentBox(x, headerHeight_ + rowTops_[std::size_t(row)], w, rowHeight(row));
}

QString JsonGrid::shownText(int row, int column) const
{
    const QString& text = cell(row, column).text;
    return text.isEmpty() ? kEmpty : text;
}

// Does the wrapping that relayout put off and keeps the result in the cell. Must run before a
// cell's lines are read.
void JsonGrid::wrapIfDue(int row, int column) const
{
    Cell& c = cells_[std::size_t(row) * columns_.size() + std::size_t(column)];
    if (c.wrapLines == 0)
        return;
    const Column& col = columns_[std::size_t(column)];
    c.lines = wrapTextLines(c.text, col.numeric ? numberFont_ : textFont_, col.width - 2 * kPadH, c.wrapLines);
    // Zero marks the work as done, so later paints reuse the lines until the next relayout.
    c.wrapLines = 0;
}

QStringList JsonGrid::shownLines(int row, int column) const
{
    wrapIfDue(row, column);
    const Cell& c = cell(row, column);
    return c.lines.isEmpty() ? QStringList{shownText(row, column)} : c.lines;
}

Qt::Alignment JsonGrid::cellAlignment(int row, int column) const
{
    // The row is tested first because a header has no cell to look up. Header texts thus follow
    // their column's alignment.
    const bool empty = row >= 0 && cell(row, column).text.isEmpty();
    if (column == 0 || empty)
        return Qt::AlignHCenter;
    return columns_[std::size_t(column)].numeric ? Qt::AlignRight : Qt::AlignLeft;
}

QSize JsonGrid::contentSize() const
{
    // The empty size is -1 by -1, which updateScrollBars turns into ranges of 0.
    if (columns_.empty())
        return {};
    return {columnLefts_.back() + 2 + 2 * kMargin, headerHeight_ + rowTops_.back() + 2 + 2 * kMargin};
}

void JsonGrid::updateScrollBars()
{
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    // Content 458 wide in a viewport of 400 scrolls from 0 to 58; content that fits gets an empty
    // range. Qt pulls the current value back into a range that has shrunk.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void JsonGrid::resizeEvent(QResizeEvent* e)
{
    // Column widths do not depend on the viewport, so a resize needs new scroll ranges but no
    // relayout.
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
}

void JsonGrid::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::LocaleChange)
        relayout();
}

void JsonGrid::paintHeaderCell(QPainter& p, const QRect& box, int column) const
{
    const Column& c = columns_[std::size_t(column)];
    const QRect text = box.adjusted(kPadH, 0, -kPadH, 0);
    p.setFont(headerFont_);
    p.setPen(Qv2Palette(dark_).muted());
    // A key wider than its column is cut with an ellipsis; the tooltip shows it whole.
    const QString shown = QFontMetricsF(headerFont_).elidedText(c.key, Qt::ElideRight, text.width());
    p.drawText(text, int(cellAlignment(-1, column) | Qt::AlignVCenter | Qt::AlignAbsolute), shown);
}

void JsonGrid::paintCell(QPainter& p, const QRect& box, int row, int column) const
{
    const Qv2Palette pal(dark_);
    const Cell& c = cell(row, column);
    const QRect text = box.adjusted(kPadH, kPadV, -kPadH, -kPadV);
    if (c.text.isEmpty()) {
        p.setFont(textFont_);
        p.setPen(pal.mutedLight());
        p.drawText(text, Qt::AlignCenter, kEmpty);
        return;
    }
    const bool index = column == 0;
    const bool numeric = columns_[std::size_t(column)].numeric;
    p.setFont(index || numeric ? numberFont_ : textFont_);
    p.setPen(index ? pal.muted() : pal.text());
    const int align = int(cellAlignment(row, column) | Qt::AlignAbsolute);
    wrapIfDue(row, column);
    if (c.lines.isEmpty()) {
        p.drawText(text, align | Qt::AlignVCenter, c.text);
        return;
    }
    const double block = c.lines.size() * lineHeight_;
    // Centres the lines in the row: two lines take 36.45 of the 55 pixels in a three-line row and
    // start 9.275 down.
    double y = text.top() + (text.height() - block) / 2;
    for (const QString& line : c.lines) {
        p.drawText(QRectF(text.left(), y, text.width(), lineHeight_), align | Qt::AlignVCenter, line);
        y += lineHeight_;
    }
}

void JsonGrid::paintEvent(QPaintEvent*)
{
    if (columns_.empty())
        return;
    const Qv2Palette pal(dark_);
    QPainter p(viewport());
    p.setLayoutDirection(Qt::LeftToRight);
    p.setRenderHint(QPainter::Antialiasing);
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // From here on everything is drawn in content coordinates, and the visible rectangle is moved
    // to match.
    p.translate(-offset);
    const QRect visible = viewport()->rect().translated(offset);
    const QSize content = contentSize();
    // The half pixels centre a one-pixel outline on whole pixels. With columns 432 wide the frame
    // runs from 12.5 to 445.5, just around the cells at 13 to 445.
    const QRectF frame(kMargin + 0.5, kMargin + 0.5, content.width() - 2 * kMargin - 1,
                       content.height() - 2 * kMargin - 1);

    // A soft shadow: a few faint outlines, a little lower than the frame.
    const QColor shadow = pal.pickerShadow();
    // The largest outline reaches 4 pixels sideways and 6 down, which fits in the margin of 12.
    for (int i = 4; i >= 1; --i)
        paintBox(p, frame.adjusted(-i, -i + 2, i, i + 2), kRadius + i, withOpacity(shadow, 0.12));
    paintBox(p, frame, kRadius, pal.card());

    p.save();
    QPainterPath clip;
    clip.addRoundedRect(frame, kRadius, kRadius);
    // Keeps the header fill and the stripes inside the rounded corners.
    p.setClipPath(clip);
    p.setRenderHint(QPainter::Antialiasing, false);

    const int left = kMargin + 1;
    const int top = kMargin + 1;
    const int tableWidth = columnLefts_.back();
    // Visible columns and rows only.
    const auto firstColumn = std::size_t(std::max<std::ptrdiff_t>(
        0, std::upper_bound(columnLefts_.begin(), columnLefts_.end(), visible.left() - left) - columnLefts_.begin() - 1));
    // The end is exclusive: the first left at or past the right edge. Beyond the table's end it
    // can be one more than the number of columns, so it is limited below.
    const auto endColumn = std::size_t(
        std::lower_bound(columnLefts_.begin(), columnLefts_.end(), visible.right() - left + 1) - columnLefts_.begin());
    const int rowsTop = top + headerHeight_;
    const auto firstRow = std::size_t(std::max<std::ptrdiff_t>(
        0, std::upper_bound(rowTops_.begin(), rowTops_.end(), visible.top() - rowsTop) - rowTops_.begin() - 1));
    // The row tops hold one entry more than there are rows; without rows the end is 0 and the row
    // loops do nothing.
    const auto endRow = std::min(rowTops_.size() - 1,
                                 std::size_t(std::lower_bound(rowTops_.begin(), rowTops_.end(),
                                                              visible.bottom() - rowsTop + 1) - rowTops_.begin()));
    const std::size_t lastColumn = std::min(endColumn, columns_.size());

    // The fills come before the texts and lines, which they would otherwise cover.
    p.fillRect(QRect(left, top, tableWidth, headerHeight_), pal.hover());
    const QColor stripe = blendColors(pal.card(), pal.mainBg(), 0.6);
    for (std::size_t r = firstRow; r < endRow; ++r) {
        if (r % 2 == 1)
            p.fillRect(QRect(left, rowsTop + rowTops_[r], tableWidth, rowTops_[r + 1] - rowTops_[r]), stripe);
    }
    // The header scrolls away with the rows, so it is skipped once it is above the view.
    if (visible.top() < rowsTop) {
        for (std::size_t c = firstColumn; c < lastColumn; ++c)
            paintHeaderCell(p, cellRect(-1, int(c)), int(c));
    }
    for (std::size_t r = firstRow; r < endRow; ++r) {
        for (std::size_t c = firstColumn; c < lastColumn; ++c)
            paintCell(p, cellRect(int(r), int(c)), int(r), int(c));
    }
    // Inner lines.
    const QColor line = pal.divider();
    const int tableHeight = headerHeight_ + rowTops_.back();
    // Each line lies on its column's left edge; the first column has none, as the frame is there.
    for (std::size_t c = std::max<std::size_t>(firstColumn, 1); c < lastColumn; ++c)
        p.fillRect(QRect(left + columnLefts_[c], top, 1, tableHeight), line);
    // The first row's line also separates it from the header.
    for (std::size_t r = firstRow; r < endRow; ++r)
        p.fillRect(QRect(left, rowsTop + rowTops_[r], tableWidth, 1), line);
    // Ends the clip and turns antialiasing back on, so that the outline is drawn whole and smooth
    // over the table's edges.
    p.restore();
    paintBox(p, frame, kRadius, Qt::transparent, pal.divider());
}

// Returns -1 when the position is on no header cell.
int JsonGrid::headerAt(QPoint viewportPos) const
{
    const QPoint at = viewportPos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    for (int c = 0; c < columnCount(); ++c) {
        if (cellRect(-1, c).contains(at))
            return c;
    }
    return -1;
}

void JsonGrid::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    panning_ = true;
    panStart_ = e->position().toPoint();
    // Moves are counted from this start, not from the previous move, so dragging past an end and
    // back brings the table back under the pointer.
    panStartValue_ = horizontalScrollBar()->value();
    viewport()->setCursor(Qt::ClosedHandCursor);
    e->accept();
}

void JsonGrid::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    if (panning_) {
        // The content follows the pointer: from a value of 100, dragging 30 to the right gives 70.
        // The scroll bar limits the value to its range.
        horizontalScrollBar()->setValue(panStartValue_ - (pos.x() - panStart_.x()));
        e->accept();
        return;
    }
    const int column = headerAt(pos);
    // Moving within one header cell neither restarts the delay nor hides a tooltip already shown.
    if (column == tooltipColumn_)
        return;
    tooltipColumn_ = column;
    QToolTip::hideText();
    tooltipTimer_->stop();
    if (column < 0)
        return;
    const QPoint global = viewport()->mapToGlobal(pos);
    tooltipTimer_->start(kTooltipDelay, [this, column, global] {
        // The table may have been replaced by one with fewer columns during the delay.
        if (column < columnCount())
            QToolTip::showText(global, columns_[std::size_t(column)].key, viewport());
    });
}

void JsonGrid::mouseReleaseEvent(QMouseEvent* e)
{
    // Releasing another button during a drag does not end it.
    if (panning_ && e->button() == Qt::LeftButton) {
        panning_ = false;
        viewport()->unsetCursor();
        e->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(e);
}

bool JsonGrid::viewportEvent(QEvent* e)
{
    switch (e->type()) {
    // Reporting the event as handled keeps Qt's own tooltip handling out.
    case QEvent::ToolTip:
        // The header's tooltips come after their own delay.
        return true;
    case QEvent::Leave:
        // Forgetting the column lets the tooltip start again when the pointer comes back to the
        // same header.
        tooltipColumn_ = -1;
        tooltipTimer_->stop();
        QToolTip::hideText();
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

} // namespace orv
