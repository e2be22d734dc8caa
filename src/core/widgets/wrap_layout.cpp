/*
 * Lays out child items in rows that wrap at the given width. One routine walks the items for both
 * jobs: heightForWidth runs it without moving anything to learn the height, and setGeometry runs
 * it again to place the items, so measured and placed rows follow the same rules. Empty items take
 * no room and no gap in either.
 */
#include "core/widgets/wrap_layout.h"

#include <QWidget>

namespace orv {

WrapLayout::WrapLayout(int spacing, QWidget* parent) : QLayout(parent), gap_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout()
{
    // The layout owns its items. takeAt gives null once the list is empty, which ends the loop.
    while (auto* item = takeAt(0))
        delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrapLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* WrapLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int WrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize WrapLayout::minimumSize() const
{
    QSize size;
    for (const auto* item : items_)
        size = size.expandedTo(item->minimumSize());
    const auto m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapLayout::sizeHint() const
{
    // One row of everything; the height follows the width given.
    int width = 0, height = 0;
    for (const auto* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width ? gap_ : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const auto m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void WrapLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const
{
    const auto m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    const bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    int x = 0, y = 0, rowHeight = 0;
    bool any = false;
    for (auto* item : items_) {
        if (item->isEmpty())
            continue;
        QSize hint = item->sizeHint().boundedTo(QSize(std::max(area.width(), 1), QWIDGETSIZE_MAX));
        // The x > 0 test keeps a first item from wrapping off an empty row. With width 100, gap 10
        // and items 60 and 40 wide, the second would run from 70 to 110, so it starts a new row.
        if (x > 0 && x + hint.width() > area.width()) {
            x = 0;
            y += rowHeight + gap_;
            rowHeight = 0;
        }
        if (apply) {
            // QRect::right() is left + width - 1, hence the + 1: in an area 100 wide from 0, a
            // first item 30 wide lands at 99 + 1 - 0 - 30 = 70.
            const int left = rtl ? area.right() + 1 - x - hint.width() : area.left() + x;
            item->setGeometry(QRect(QPoint(left, area.top() + y), hint));
        }
        x += hint.width() + gap_;
        rowHeight = std::max(rowHeight, hint.height());
        any = true;
    }
    return (any ? y + rowHeight : 0) + m.top() + m.bottom();
}

} // namespace orv
