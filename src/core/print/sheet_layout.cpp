/*
 * Turns a section's block tree into positioned items on pages. Layouter measures a block for a
 * given width and returns its size with items relative to its own top left. Paginator lays the
 * body out once, then flows it over pages whose header and footer are built for an assumed page
 * count. layoutSheet raises that count until the body fits, then puts header, body and footer at
 * their places on each page. A failure is left in Layouter's error, which the other steps have to
 * check, since layout calls just return empty results.
 */
#include "core/print/sheet_layout.h"

#include "core/print/sheet_measure.h"
#include "core/print/sheet_qr.h"
#include "core/print/sheet_text.h"

#include <QFontMetricsF>
#include <QHash>
#include <QSvgRenderer>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace orv {

namespace sheet_errors {
Failure svgInvalid() { return {FailureKind::Validation, QStringLiteral("sheet_svg_invalid")}; }
Failure imageInvalid() { return {FailureKind::Validation, QStringLiteral("sheet_image_invalid")}; }
Failure blockTooTall() { return {FailureKind::Validation, QStringLiteral("sheet_block_too_tall")}; }
Failure tooManyPages() { return {FailureKind::Validation, QStringLiteral("sheet_too_many_pages")}; }
} // namespace sheet_errors

namespace {

// Stands for a width without limit. Code that would fill the whole width asks bounded() first, so
// infinity does not end up as a size.
constexpr double kUnbounded = std::numeric_limits<double>::infinity();
// Upper limit for the pages one flow may open; newPage fails there, which also bounds the search
// for the page count.
constexpr int kMaxPages = 5000;

bool bounded(double w) { return std::isfinite(w); }

struct Laid {
    // Zero, not QSizeF's invalid -1 x -1: an absent header or an empty
    // builder takes no room.
    QSizeF size{0, 0};
    std::vector<SheetItem> items;
};

void translate(SheetItem& item, QPointF by)
{
    // Clip box and code cells are in the same coordinates as rect, so they have to move with it.
    std::visit([&](auto& it) {
        it.rect.translate(by);
        using T = std::decay_t<decltype(it)>;
        if constexpr (std::is_same_v<T, SheetTextItem>) {
            if (it.clip)
                it.clip->translate(by);
        } else if constexpr (std::is_same_v<T, SheetQrItem>) {
            for (QRectF& c : it.cells)
                c.translate(by);
        }
    }, item);
}

void place(Laid& into, Laid part, QPointF at)
{
    // Appended after what is already there, so a box's background stays ahead of its content. The
    // target's size is left to the caller.
    for (SheetItem& item : part.items) {
        translate(item, at);
        into.items.push_back(std::move(item));
    }
}

// The lines of one text, each with its top, so a paragraph of the body can
// be split between any two of them.
struct TextLines {
    double width = 0;
    std::vector<SheetTextItem> lines; // rect relative to the text's top left
    std::vector<double> heights;
    double spacing = 0;

    double height() const
    {
        double h = 0;
        for (double l : heights)
            h += l;
        // Spacing counts only between lines: three lines of 10 with spacing 2 make 34. The maximum
        // keeps a text without lines from getting a negative height.
        return h + spacing * double(std::max<qsizetype>(0, qsizetype(heights.size()) - 1));
    }
};

QString trimmedEnd(const QString& s)
{
    // Spaces left at a wrap would count into the line's width and shift right-aligned or centred
    // text.
    qsizetype n = s.size();
    while (n > 0 && (s.at(n - 1).isSpace() || s.at(n - 1) == QChar::LineSeparator))
        --n;
    return s.left(n);
}

// Measures blocks without changing them. Keeps a reference to the section, which must outlive it,
// and carries the emoji font and the SVG checks from one call to the next.
class Layouter {
public:
    explicit Layouter(const SheetSection& s) : s_(s) {}

    std::optional<Failure> error;

    // The section's emoji font, asked for once.
    std::optional<QFont> emojiFont()
    {
        if (!emojiAsked_) {
            emojiAsked_ = true;
            Result<QFont> loaded = s_.emojiFont ? s_.emojiFont() : Result<QFont>(loadSheetEmojiFont());
            // A failed load is not repeated, and it does not replace an earlier failure.
            if (loaded)
                emoji_ = *loaded;
            else if (!error)
                error = loaded.error();
        }
        return emoji_;
    }

    // Breaks a text into lines and positions them from the text's top left. With tight set the
    // text takes the whole width given, otherwise just the width of its longest line.
    TextLines text(const SheetText& t, double maxWidth, bool tight, Qt::LayoutDirection inherited)
    {
        // Asked only for a text that holds an emoji, so a sheet without one lays out even when
        // that font is missing.
        const std::optional<QFont> emoji = hasEmoji(t.text) ? emojiFont() : std::nullopt;
        const bool fallback = emoji.has_value();
        const QFont font = sheetTextFont(t.font.value_or(s_.fonts.regular), t.size, emoji);
        const Qt::LayoutDirection dir = t.direction.value_or(inherited);
        const QString safe = sheetSafeText(t.text);

        std::vector<QString> strings;
        const bool wrap = !t.clip && bounded(maxWidth);
        for (const QString& hard : safe.split(QChar::LineSeparator)) {
            if (!wrap || hard.isEmpty()) {
                strings.push_back(trimmedEnd(hard));
            } else {
                QTextLayout layout(hard, font, sheetPointDevice());
                // Lines this hard line may still use: with maxLines 3 and two taken, one. The loop
                // ends once the limit is reached, so 0 is passed only for a text without one.
                const int left = t.maxLines > 0 ? t.maxLines - int(strings.size()) : 0;
                for (const auto& [start, end] : breakSheetLines(layout, dir, maxWidth, left))
                    strings.push_back(trimmedEnd(hard.mid(start, end - start)));
            }
            if (t.maxLines > 0 && int(strings.size()) >= t.maxLines)
                break;
        }
        if (t.maxLines > 0 && int(strings.size()) > t.maxLines)
            strings.resize(size_t(t.maxLines));

        TextLines out;
        out.spacing = t.lineSpacing;
        std::vector<SheetLineMetrics> metrics;
        double widest = 0;
        for (const QString& str : strings) {
            metrics.push_back(measureSheetLine(str, font, dir));
            widest = std::max(widest, metrics.back().width);
        }
        // A clipped line may be wider than this: 130 in a width of 100 gives a right-aligned x of
        // -30, so its left end falls outside the clip box.
        out.width = tight && bounded(maxWidth) ? maxWidth : std::min(maxWidth, widest);
        const SheetTextAlign align =
            t.align.value_or(dir == Qt::RightToLeft ? SheetTextAlign::right : SheetTextAlign::left);
        double y = 0;
        for (size_t i = 0; i < strings.size(); ++i) {
            const SheetLineMetrics& m = metrics[i];
            const double h = m.ascent + m.descent;
            double x = 0;
            if (align == SheetTextAlign::right)
                x = out.width - m.width;
            else if (align == SheetTextAlign::center)
                x = (out.width - m.width) / 2;
            SheetTextItem item;
            item.text = strings[i];
            item.rect = QRectF(x, y, m.width, h);
            item.ascent = m.ascent;
            item.direction = dir;
            item.font = font;
            item.color = t.color;
            item.fallback = fallback;
            out.lines.push_back(std::move(item));
            out.heights.push_back(h);
            y += h + t.lineSpacing;
        }
        // All lines share the text's whole box as their clip, set last because its height needs
        // every line.
        if (t.clip) {
            const QRectF box(0, 0, out.width, out.height());
            for (SheetTextItem& item : out.lines)
                item.clip = box;
        }
        return out;
    }

    // Entry for a block of any kind: std::visit picks the lay() overload for the node, and
    // containers call back here for their children. maxWidth may be infinite, tight asks the block
    // to fill it rather than shrink to its content, and dir holds unless the block sets its own.
    // Images, codes and SVGs ignore all three and keep their own size.
    Laid layout(const SheetBlock& block, double maxWidth, bool tight, Qt::LayoutDirection dir)
    {
        if (error)
            return {};
        return std::visit([&](const auto& node) { return lay(node, maxWidth, tight, dir); }, block.node);
    }

private:
    Laid lay(const SheetText& t, double maxWidth, bool tight, Qt::LayoutDirection dir)
    {
        TextLines lines = text(t, maxWidth, tight, dir);
        Laid out;
        out.size = QSizeF(lines.width, lines.height());
        for (SheetTextItem& line : lines.lines) {
            if (!line.text.isEmpty())
                out.items.emplace_back(std::move(line));
        }
        return out;
    }

    Laid lay(const SheetRow& r, double maxWidth, bool tight, Qt::LayoutDirection inherited)
    {
        const Qt::LayoutDirection dir = r.direction.value_or(inherited);
        const size_t n = r.children.size();
        const double spacingTotal = r.spacing * double(n > 0 ? n - 1 : 0);
        const bool finite = bounded(maxWidth);
        const double avail = finite ? std::max(0.0, maxWidth - spacingTotal) : kUnbounded;

        std::vector<Laid> laid(n);
        double used = 0;
        double totalFlex = 0;
        // Children without flex go first, as the flexible ones share what remains. In a width of
        // 320 with spacing 10 and one 60 wide child, flexes of 1 and 2 get 80 and 160 of the 240
        // left.
        for (size_t i = 0; i < n; ++i) {
            const SheetBlock& c = r.children[i];
            // Without a width limit there is nothing to share, so flex is ignored and the child
            // keeps its natural width.
            if (c.flex > 0 && finite) {
                totalFlex += c.flex;
                continue;
            }
            laid[i] = layout(c, finite ? std::max(0.0, avail - used) : kUnbounded, false, dir);
            used += laid[i].size.width();
        }
        if (totalFlex > 0) {
            const double rest = std::max(0.0, avail - used);
            for (size_t i = 0; i < n; ++i) {
                const SheetBlock& c = r.children[i];
                if (c.flex > 0)
                    laid[i] = layout(c, rest * c.flex / totalFlex, true, dir);
            }
        }
        double content = spacingTotal;
        double height = 0;
        for (const Laid& l : laid) {
            content += l.size.width();
            height = std::max(height, l.size.height());
        }
        double width = content;
        if (finite && (tight || !r.shrink))
            width = maxWidth;
        // Flexible children count as having used up the free room, so mainAlign has an effect only
        // without them.
        const double leftover = totalFlex > 0 ? 0 : std::max(0.0, width - content);
        double lead = 0;
        double gap = r.spacing;
        switch (r.mainAlign) {
        case SheetMainAlign::start: break;
        case SheetMainAlign::end: lead = leftover; break;
        case SheetMainAlign::center: lead = leftover / 2; break;
        case SheetMainAlign::spaceBetween:
            // One child has no gap to widen and stays at the start; the test also avoids dividing
            // by zero.
            if (n > 1)
                gap += leftover / double(n - 1);
            break;
        }
        Laid out;
        out.size = QSizeF(width, height);
        double along = lead;
        for (size_t i = 0; i < n; ++i) {
            const QSizeF s = laid[i].size;
            // Children are walked from the start side. Right to left mirrors the offset, so a
            // first child of 50 in a row of 300 stands at 250.
            const double x = dir == Qt::RightToLeft ? width - along - s.width() : along;
            double y = 0;
            if (r.crossAlign == SheetCrossAlign::end)
                y = height - s.height();
            else if (r.crossAlign == SheetCrossAlign::center)
                y = (height - s.height()) / 2;
            place(out, std::move(laid[i]), QPointF(x, y));
            along += s.width() + gap;
        }
        return out;
    }

    // Where a child of width w stands in a width of `width` for an alignment.
    static double crossOffset(SheetCrossAlign align, double width, double w, Qt::LayoutDirection dir)
    {
        // Stretch is treated as start: a child with a fixed width may still be narrower than the
        // width it was offered.
        switch (align) {
        case SheetCrossAlign::center: return (width - w) / 2;
        case SheetCrossAlign::end: return dir == Qt::RightToLeft ? 0 : width - w;
        case SheetCrossAlign::start:
        case SheetCrossAlign::stretch: return dir == Qt::RightToLeft ? width - w : 0;
        }
        return 0;
    }

    Laid lay(const SheetColumn& c, double maxWidth, bool tight, Qt::LayoutDirection inherited)
    {
        const Qt::LayoutDirection dir = c.direction.value_or(inherited);
        const bool finite = bounded(maxWidth);
        // Stretching needs a limit to stretch to; without one the children keep their natural
        // width and the widest sets the column's.
        const bool stretch = c.crossAlign == SheetCrossAlign::stretch && finite;
        std::vector<Laid> laid;
        double widest = 0;
        for (const SheetBlock& child : c.children) {
            laid.push_back(layout(child, maxWidth, stretch, dir));
            widest = std::max(widest, laid.back().size.width());
        }
        const double width = finite && (tight || stretch) ? maxWidth : widest;
        Laid out;
        double y = 0;
        for (size_t i = 0; i < laid.size(); ++i) {
            const QSizeF s = laid[i].size;
            place(out, std::move(laid[i]), QPointF(crossOffset(c.crossAlign, width, s.width(), dir), y));
            y += s.height() + (i + 1 < laid.size() ? c.spacing : 0);
        }
        out.size = QSizeF(width, y);
        return out;
    }

    Laid lay(const SheetBox& b, double maxWidth, bool tight, Qt::LayoutDirection dir)
    {
        const double bw = b.border ? b.borderWidth : 0;
        const double left = b.padding.left() + bw;
        const double right = b.padding.right() + bw;
        const double top = b.padding.top() + bw;
        const double bottom = b.padding.bottom() + bw;
        double limit = maxWidth;
        if (b.maxWidth)
            limit = std::min(limit, *b.maxWidth);
        std::optional<double> fixed;
        // A set width wins but is cut to the limit, a tight box fills the limit, and otherwise the
        // width follows the child. Padding and border come off that: 58 wide with 6.5 of padding
        // leaves the child 51.5.
        if (b.width)
            fixed = std::min(*b.width, limit);
        else if (tight && bounded(limit))
            fixed = limit;
        const double inner = std::max(0.0, fixed.value_or(limit) - left - right);
        const bool childTight = fixed.has_value() && b.childAlign == SheetCrossAlign::stretch;
        Laid child = b.child ? layout(*b.child, inner, childTight, dir) : Laid{};
        const double width = fixed.value_or(child.size.width() + left + right);
        // A set height covers padding and border as well, and replaces the child's height even
        // when that is larger.
        const double height = b.height.value_or(child.size.height() + top + bottom);
        Laid out;
        out.size = QSizeF(width, height);
        if (b.fill || b.border)
            out.items.emplace_back(SheetRectItem{QRectF(0, 0, width, height), b.fill, b.border, bw, b.radius});
        const double innerW = width - left - right;
        const double innerH = height - top - bottom;
        const double x = left + crossOffset(b.childAlign, innerW, child.size.width(), dir);
        // Without a set height the inner height equals the child's, so vertical alignment shows
        // only in a box with one.
        double y = top;
        if (b.childVerticalAlign == SheetCrossAlign::center)
            y += (innerH - child.size.height()) / 2;
        else if (b.childVerticalAlign == SheetCrossAlign::end)
            y += innerH - child.size.height();
        place(out, std::move(child), QPointF(x, y));
        return out;
    }

    Laid lay(const SheetRule& r, double maxWidth, bool, Qt::LayoutDirection)
    {
        const double width = bounded(maxWidth) ? maxWidth : 0;
        Laid out;
        out.size = QSizeF(width, r.thickness);
        out.items.emplace_back(SheetRectItem{QRectF(0, 0, width, r.thickness), r.color, std::nullopt, 0, 0});
        return out;
    }

    Laid lay(const SheetSpacer& s, double maxWidth, bool tight, Qt::LayoutDirection)
    {
        return {QSizeF(tight && bounded(maxWidth) ? maxWidth : s.width, s.height), {}};
    }

    Laid lay(const SheetSvg& s, double, bool, Qt::LayoutDirection)
    {
        // The same logo may return in the chrome of many pages, so the verdict is kept per SVG
        // content and the parse is not repeated.
        auto known = svgValid_.constFind(s.svg);
        if (known == svgValid_.cend())
            known = svgValid_.insert(s.svg, QSvgRenderer(s.svg).isValid());
        if (!*known) {
            error = sheet_errors::svgInvalid();
            return {};
        }
        Laid out;
        out.size = QSizeF(s.width, s.height);
        out.items.emplace_back(SheetSvgItem{QRectF(0, 0, s.width, s.height), s.svg});
        return out;
    }

    Laid lay(const SheetQr& q, double, bool, Qt::LayoutDirection)
    {
        Result<std::vector<QRectF>> cells = qrCells(q.payload, q.side);
        if (!cells) {
            error = cells.error();
            return {};
        }
        Laid out;
        out.size = QSizeF(q.side, q.side);
        out.items.emplace_back(SheetQrItem{QRectF(0, 0, q.side, q.side), std::move(*cells), q.color});
        return out;
    }

    Laid lay(const SheetImageBlock& i, double, bool, Qt::LayoutDirection)
    {
        if (i.image.isNull()) {
            error = sheet_errors::imageInvalid();
            return {};
        }
        Laid out;
        out.size = QSizeF(i.width, i.height);
        out.items.emplace_back(SheetImageItem{QRectF(0, 0, i.width, i.height), i.image});
        return out;
    }

    Laid lay(const SheetBuilder& b, double maxWidth, bool tight, Qt::LayoutDirection dir)
    {
        if (!b.build)
            return {};
        // The builder sees 0 in place of an unlimited width, while the block it returns is laid
        // out with the real limit.
        return layout(b.build(bounded(maxWidth) ? maxWidth : 0), maxWidth, tight, dir);
    }

    const SheetSection& s_;
    QHash<QByteArray, bool> svgValid_;
    bool emojiAsked_ = false;
    std::optional<QFont> emoji_;
};

// A body block laid out once: a paragraph as lines, anything else whole.
struct BodyPiece {
    // Only a text that is itself a body block can be split over pages; texts inside rows, columns
    // or boxes move with their block.
    std::optional<TextLines> lines;
    Laid whole;
};

// Where a line or a block starts below the top of a page: the body may be
// cut there and its rest moved to a later page.
struct BodyBreak {
    size_t item = 0; // the first item after the cut
    double y = 0;
    bool blockStart = false;
};

struct PageBody {
    std::vector<SheetItem> items; // relative to the top left of the body area
    std::vector<BodyBreak> breaks;
    // Bottom edge of the last line or block, spacers included, as it stood before fillLastPage
    // moves anything.
    double used = 0;
};

class Paginator {
public:
    Paginator(const SheetSection& s, Layouter& layouter) : s_(s), l_(layouter)
    {
        width_ = std::max(0.0, s.format.size.width() - s.margins.left() - s.margins.right());
        // The body's width is the same on each page, so one layout serves every page count that is
        // tried.
        for (const SheetBlock& block : s.body) {
            BodyPiece piece;
            if (const auto* t = std::get_if<SheetText>(&block.node))
                piece.lines = l_.text(*t, width_, true, s.direction);
            else
                piece.whole = l_.layout(block, width_, true, s.direction);
            pieces_.push_back(std::move(piece));
        }
    }

    double width() const { return width_; }

    struct Chrome {
        Laid header;
        Laid footer;
    };

    // Header and footer of page `index` of `count`, laid out once: every
    // guess of the count asks for each page's room, and the pages are built
    // from the same layouts.
    const Chrome& chrome(int index, int count)
    {
        const std::pair key{index, count};
        // References returned from here stay valid while more pages are added, as a std::map does
        // not move its entries on insertion.
        auto it = chrome_.find(key);
        if (it == chrome_.end()) {
            const SheetPageContext ctx{index, count};
            it = chrome_.emplace(key, Chrome{chrome(s_.header, ctx), chrome(s_.footer, ctx)}).first;
        }
        return it->second;
    }

    // The body area's height on page `index` of `count`.
    double room(int index, int count)
    {
        const Chrome& c = chrome(index, count);
        // Not clamped: when header and footer are taller than the page the result is negative, and
        // even a flat block fails the test for fitting.
        const double full = s_.format.size.height() - s_.margins.top() - s_.margins.bottom();
        return full - c.header.size.height() - c.footer.size.height();
    }

    // The body flowed over pages whose chrome is built for a count of
    // `count`; pages past the count are built as last pages.
    std::optional<std::vector<PageBody>> flow(int count)
    {
        std::vector<PageBody> pages(1);
        double limit = room(0, count);
        double y = 0;
        bool overfull = false;
        auto newPage = [&]() -> bool {
            if (int(pages.size()) >= kMaxPages) {
                l_.error = sheet_errors::tooManyPages();
                return false;
            }
            pages.emplace_back();
            limit = room(int(pages.size()) - 1, count);
            y = 0;
            overfull = false;
            return true;
        };
        // A block too tall for a page that keeps room for the footer block
        // may still fit it as a page that does not: it stays, and the
        // footer goes to a page after it.
        auto overfill = [&](double h) {
            const int index = int(pages.size()) - 1;
            // Asks for the room this page has when another follows it. On page 0 with a count of 1
            // that is page 0 of 2, which need not hold the footer block. With a count already
            // higher the room is the same as before, and the block is refused.
            if (h > room(index, std::max(count, index + 2))) {
                l_.error = sheet_errors::blockTooTall();
                return false;
            }
            overfull = true;
            return true;
        };
        for (const BodyPiece& piece : pieces_) {
            if (l_.error)
                return std::nullopt;
            if (piece.lines) {
                const TextLines& t = *piece.lines;
                bool first = true;
                for (size_t i = 0; i < t.lines.size(); ++i) {
                    const double h = t.heights[i];
                    // Line spacing applies only between lines of one paragraph, and is dropped
                    // when a line opens a new page.
                    double top = y + (first ? 0 : t.spacing);
                    if (top + h > limit && y > 0) {
                        if (!newPage())
                            return std::nullopt;
                        top = 0;
                    }
                    if (top + h > limit && !overfill(h))
                        return std::nullopt;
                    // Recorded before the line's item is added, so the index names the first item
                    // after the cut.
                    if (top > 0)
                        pages.back().breaks.push_back({pages.back().items.size(), top, first});
                    if (!t.lines[i].text.isEmpty()) {
                        SheetTextItem item = t.lines[i];
                        item.rect.moveTop(top);
                        item.clip.reset();
                        pages.back().items.emplace_back(std::move(item));
                    }
                    y = top + h;
                    pages.back().used = y;
                    first = false;
                }
            } else {
                const double h = piece.whole.size.height();
                if (y + h > limit && y > 0 && !newPage())
                    return std::nullopt;
                if (h > limit && !overfill(h))
                    return std::nullopt;
                if (y > 0)
                    pages.back().breaks.push_back({pages.back().items.size(), y, true});
                // Copied, not moved: the pieces are flowed again for each page count tried.
                for (SheetItem item : piece.whole.items) {
                    translate(item, QPointF(0, y));
                    pages.back().items.push_back(std::move(item));
                }
                y += h;
                pages.back().used = y;
            }
        }
        // The footer still needs a page. With one block that fits page 0 of 2 but not page 0 of 1,
        // flow(1) returns two pages, and flow(2) then places the block without overfilling.
        if (overfull && int(pages.size()) >= count)
            pages.emplace_back();
        return pages;
    }

    // A guess of more pages than the body fills leaves the last page with
    // its chrome alone. The tail of the last filled page moves onto it: the
    // last block that fits there, or else the last lines that do.
    void fillLastPage(std::vector<PageBody>& bodies, int filled, int count)
    {
        if (filled < 1 || filled >= count)
            return;
        PageBody& from = bodies[size_t(filled - 1)];
        const double room = this->room(count - 1, count);
        const BodyBreak* cut = nullptr;
        for (bool blockOnly : {true, false}) {
            // Walks the cuts from the bottom up, so the tail grows with every step and the first
            // one too tall ends the pass. With 700 used, block starts at 300 and 600 and room for
            // 150, the cut at 600 moves a tail of 100.
            for (auto it = from.breaks.rbegin(); it != from.breaks.rend() && !cut; ++it) {
                if (from.used - it->y > room)
                    break;
                // A cut before nothing but spacing would move no content.
                if ((!blockOnly || it->blockStart) && it->item < from.items.size())
                    cut = &*it;
            }
            if (cut)
                break;
        }
        if (!cut)
            return;
        PageBody& to = bodies[size_t(count - 1)];
        for (size_t i = cut->item; i < from.items.size(); ++i) {
            SheetItem item = std::move(from.items[i]);
            translate(item, QPointF(0, -cut->y));
            to.items.push_back(std::move(item));
        }
        from.items.resize(cut->item);
    }

private:
    Laid chrome(const std::function<SheetBlock(const SheetPageContext&)>& build, SheetPageContext ctx)
    {
        if (!build)
            return {};
        return l_.layout(build(ctx), width_, true, s_.direction);
    }

    const SheetSection& s_;
    Layouter& l_;
    double width_ = 0;
    std::vector<BodyPiece> pieces_;
    std::map<std::pair<int, int>, Chrome> chrome_;
};

} // namespace

double sheetTextWidth(const QString& text, const QFont& font, double size)
{
    return measureSheetLine(sheetSafeText(text), sheetTextFont(font, size, std::nullopt), Qt::LeftToRight).width;
}

double sheetSpaceWidth(const QFont& font, double size)
{
    // Meant for gaps between texts, since text() trims spaces at a line's end.
    return QFontMetricsF(sheetTextFont(font, size, std::nullopt), sheetPointDevice()).horizontalAdvance(QChar(u' '));
}

Result<SheetModel> layoutSheet(const SheetSection& section)
{
    Layouter layouter(section);
    // Lays out the whole body already, so its failures show before any page is flowed. It holds a
    // reference to layouter, which therefore has to be declared first.
    Paginator paginator(section, layouter);
    if (layouter.error)
        return fail(*layouter.error);

    // The count settles upwards: a guess of n pages builds the chrome of n
    // pages; when the body needs more, guess again with that many. When it
    // needs fewer, the last page of the guess is the one with room for the
    // footer: the end of the body moves onto it, so it never shows the
    // chrome alone while the body can be cut.
    int count = 1;
    std::vector<PageBody> bodies;
    // Ends because count rises with each further round and flow fails past kMaxPages.
    for (;;) {
        std::optional<std::vector<PageBody>> flowed = paginator.flow(count);
        if (!flowed)
            return fail(*layouter.error);
        const int needed = int(flowed->size());
        if (needed <= count) {
            bodies = std::move(*flowed);
            bodies.resize(size_t(count));
            paginator.fillLastPage(bodies, needed, count);
            break;
        }
        count = needed;
    }

    SheetModel model;
    const QMarginsF& m = section.margins;
    for (int i = 0; i < count; ++i) {
        SheetPage page;
        page.size = section.format.size;
        page.background = section.background;
        // Taken from the cache for the final count; passing them to place copies them, so the
        // cache is left intact.
        const auto& [header, footer] = paginator.chrome(i, count);
        const double headerHeight = header.size.height();
        Laid all;
        place(all, header, QPointF(m.left(), m.top()));
        Laid body{{}, std::move(bodies[size_t(i)].items)};
        place(all, std::move(body), QPointF(m.left(), m.top() + headerHeight));
        // Measured up from the bottom margin, so the footer does not follow a short body.
        const double footerTop = page.size.height() - m.bottom() - footer.size.height();
        place(all, footer, QPointF(m.left(), footerTop));
        page.items = std::move(all.items);
        model.pages.push_back(std::move(page));
    }
    // Chrome can fail after flow's last check, for instance on a page first laid out in the loop
    // above.
    if (layouter.error)
        return fail(*layouter.error);
    return model;
}

} // namespace orv
