#include "support/layout_check.h"

#include "core/widgets/qv2_widgets/elided_label.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/qv2_widgets/start_edge_text.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace orv::test {

namespace {

// Drawing is not exact to the pixel: a text within this much still shows whole.
constexpr int kSlack = 1;
// Ink this much nearer one edge than the other stands at that edge.
constexpr int kSideMargin = 6;

QString textOf(const QWidget& w)
{
    if (auto* label = qobject_cast<const QLabel*>(&w))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(&w))
        return button->text();
    return {};
}

QString describe(const QWidget& w, const QWidget& root)
{
    QString name = QString::fromLatin1(w.metaObject()->className());
    if (!w.objectName().isEmpty())
        name += u'#' + w.objectName();
    QString text = textOf(w).simplified();
    if (text.size() > 40)
        text = text.left(40) + u'…';
    if (!text.isEmpty())
        name += QStringLiteral(" \"") + text + u'"';
    const QPoint at = w.mapTo(&root, QPoint(0, 0));
    return name + QStringLiteral(" at %1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(w.width()).arg(w.height());
}

bool isRich(const QLabel& label)
{
    switch (label.textFormat()) {
    case Qt::RichText:
    case Qt::MarkdownText:
        return true;
    case Qt::AutoText:
        return Qt::mightBeRichText(label.text());
    default:
        return false;
    }
}

// The size the label's text needs within `width` (wrapping when the label wraps).
QSize labelTextSize(const QLabel& label, int width)
{
    if (isRich(label)) {
        QTextDocument doc;
        doc.setDefaultFont(label.font());
        doc.setDocumentMargin(0);
        if (label.textFormat() == Qt::MarkdownText)
            doc.setMarkdown(label.text());
        else
            doc.setHtml(label.text());
        if (label.wordWrap())
            doc.setTextWidth(width);
        return {int(std::ceil(label.wordWrap() ? doc.idealWidth() : doc.size().width())),
                int(std::ceil(doc.size().height()))};
    }
    const QFontMetrics fm(label.font());
    const int flags = Qt::TextExpandTabs | (label.wordWrap() ? int(Qt::TextWordWrap) : 0);
    return fm.boundingRect(QRect(0, 0, label.wordWrap() ? width : 100000, 100000), flags, label.text()).size();
}

QRect labelTextArea(const QLabel& label)
{
    QRect r = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    if (label.indent() > 0)
        r.setWidth(r.width() - label.indent());
    return r;
}

std::optional<QString> labelCut(const QLabel& label)
{
    if (label.text().isEmpty() || !label.pixmap().isNull())
        return std::nullopt;
    const QRect area = labelTextArea(label);
    const QSize need = labelTextSize(label, area.width());
    if (need.width() > area.width() + kSlack)
        return QStringLiteral("text %1 wide in %2").arg(need.width()).arg(area.width());
    // Half a line's leading may go without cutting a letter.
    const int leading = QFontMetrics(label.font()).leading() + 2;
    if (need.height() > area.height() + leading)
        return QStringLiteral("text %1 high in %2").arg(need.height()).arg(area.height());
    return std::nullopt;
}

QString withoutMnemonics(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

std::optional<QString> buttonCut(const QAbstractButton& button)
{
    const QString text = withoutMnemonics(button.text());
    if (text.isEmpty())
        return std::nullopt;
    QRect area = button.contentsRect();
    int taken = button.icon().isNull() ? 0 : button.iconSize().width() + 4;
    if (qobject_cast<const QCheckBox*>(&button) || qobject_cast<const QRadioButton*>(&button)) {
        const bool check = qobject_cast<const QCheckBox*>(&button) != nullptr;
        taken += button.style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth,
                                             nullptr, &button)
                 + button.style()->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing,
                                               nullptr, &button);
    }
    const QFontMetrics fm(button.font());
    const int width = area.width() - taken;
    // A button tall enough for two lines may wrap its text.
    const bool mayWrap = area.height() >= 2 * fm.lineSpacing();
    const QSize need = fm.boundingRect(QRect(0, 0, mayWrap ? width : 100000, 100000),
                                       mayWrap ? int(Qt::TextWordWrap) : 0, text).size();
    if (need.width() > width + kSlack)
        return QStringLiteral("text %1 wide in %2").arg(need.width()).arg(width);
    if (need.height() > area.height() + fm.leading() + 2)
        return QStringLiteral("text %1 high in %2").arg(need.height()).arg(area.height());
    return std::nullopt;
}

// Which side of its text area a label's ink stands at, when it clearly
// stands at one: "left", "right" or none.
std::optional<QString> inkSide(const QLabel& label)
{
    const QRect area = labelTextArea(label);
    if (area.width() < 2 * kSideMargin || area.height() < 2)
        return std::nullopt;
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const_cast<QLabel&>(label).render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    const QRgb background = image.pixel(area.left(), area.top());
    if (image.pixel(area.right(), area.top()) != background)
        return std::nullopt;
    int left = area.right() + 1, right = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (line[x] != background) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    if (right < left)
        return std::nullopt;
    const int gapLeft = left - area.left();
    const int gapRight = area.right() - right;
    if (std::abs(gapLeft - gapRight) <= kSideMargin)
        return std::nullopt;
    return gapLeft < gapRight ? QStringLiteral("left") : QStringLiteral("right");
}

// The side a label's text belongs at in the interface's direction: its start
// side unless it is aligned to the end or centred on purpose.
std::optional<QString> wantedSide(const QLabel& label, Qt::LayoutDirection ui)
{
    const Qt::Alignment h = label.alignment() & Qt::AlignHorizontal_Mask;
    if (h & (Qt::AlignHCenter | Qt::AlignJustify))
        return std::nullopt;
    const bool start = !(h & Qt::AlignTrailing) || (h & Qt::AlignAbsolute);
    const bool right = (ui == Qt::RightToLeft) == start;
    return right ? QStringLiteral("right") : QStringLiteral("left");
}

// The places of a layout's shown items, in the layout's order.
QList<QRect> shownItems(QLayout& layout, const QList<QLayoutItem*>& items)
{
    QList<QRect> places;
    for (QLayoutItem* item : items) {
        if (item->spacerItem() || item->isEmpty())
            continue;
        if (QWidget* w = item->widget(); w && !w->isVisible())
            continue;
        places << item->geometry();
    }
    (void)layout;
    return places;
}

// Whether places, in start-to-end order, run from the interface's start side.
bool runFromStart(const QList<QRect>& places, Qt::LayoutDirection ui)
{
    for (qsizetype i = 1; i < places.size(); ++i) {
        const int before = places[i - 1].center().x();
        const int after = places[i].center().x();
        if (before == after)
            continue;
        if ((ui == Qt::RightToLeft) != (before > after))
            return false;
    }
    return true;
}

std::optional<QString> rowFault(QWidget& w, Qt::LayoutDirection ui)
{
    QLayout* layout = w.layout();
    if (!layout)
        return std::nullopt;
    QList<QLayout*> pending{layout};
    while (!pending.isEmpty()) {
        QLayout* l = pending.takeFirst();
        QList<QLayoutItem*> items;
        for (int i = 0; i < l->count(); ++i) {
            items << l->itemAt(i);
            if (QLayout* inner = l->itemAt(i)->layout())
                pending << inner;
        }
        if (auto* box = qobject_cast<QBoxLayout*>(l)) {
            const auto dir = box->direction();
            if (dir != QBoxLayout::LeftToRight && dir != QBoxLayout::RightToLeft)
                continue;
            QList<QRect> places = shownItems(*l, items);
            if (dir == QBoxLayout::RightToLeft)
                std::reverse(places.begin(), places.end());
            if (!runFromStart(places, ui))
                return QStringLiteral("its row does not start at the %1").arg(ui == Qt::RightToLeft ? u"right" : u"left");
        } else if (auto* grid = qobject_cast<QGridLayout*>(l)) {
            for (int row = 0; row < grid->rowCount(); ++row) {
                QList<QLayoutItem*> cells;
                for (int column = 0; column < grid->columnCount(); ++column) {
                    QLayoutItem* cell = grid->itemAtPosition(row, column);
                    if (cell && !cells.contains(cell))
                        cells << cell;
                }
                if (!runFromStart(shownItems(*l, cells), ui))
                    return QStringLiteral("its grid row %1 does not start at the %2")
                        .arg(row)
                        .arg(ui == Qt::RightToLeft ? u"right" : u"left");
            }
        }
    }
    return std::nullopt;
}

// The scroll area whose viewport is w's parent, if any.
const QAbstractScrollArea* scrolledBy(const QWidget& w)
{
    const QWidget* parent = w.parentWidget();
    if (!parent)
        return nullptr;
    auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    return area && area->viewport() == parent ? area : nullptr;
}

std::optional<QString> placeFault(const QWidget& w)
{
    const QWidget* parent = w.parentWidget();
    if (!parent || w.width() <= 0 || w.height() <= 0)
        return std::nullopt;
    if (const QAbstractScrollArea* area = scrolledBy(w)) {
        // Scrolled content may run past the viewport only where it can
        // scroll: by its bar, or by its own means where it shows no bar at
        // all (a strip of days dragged sideways).
        const bool barless = area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                             && area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff;
        const bool sideways = (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff || barless)
                              && area->horizontalScrollBar()->maximum() > 0;
        if (!sideways && w.width() > parent->width() + kSlack)
            return QStringLiteral("%1 wide in a viewport of %2 that cannot scroll sideways")
                .arg(w.width())
                .arg(parent->width());
        return std::nullopt;
    }
    const QRect room = parent->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
    if (!room.contains(w.geometry()))
        return QStringLiteral("outside its parent (%1,%2 %3x%4 in %5x%6)")
            .arg(w.x())
            .arg(w.y())
            .arg(w.width())
            .arg(w.height())
            .arg(parent->width())
            .arg(parent->height());
    return std::nullopt;
}

// The layout under `top` that holds `item` as one of its items, if any.
QLayout* holderOf(QLayout* top, QLayoutItem* item)
{
    for (int i = 0; i < top->count(); ++i) {
        QLayoutItem* at = top->itemAt(i);
        if (at == item || (item->widget() && at->widget() == item->widget()))
            return top;
        if (QLayout* inner = at->layout())
            if (QLayout* found = holderOf(inner, item))
                return found;
    }
    return nullptr;
}

QLayoutItem* itemOf(QLayout* holder, const QWidget* w)
{
    const int i = holder->indexOf(const_cast<QWidget*>(w));
    return i < 0 ? nullptr : holder->itemAt(i);
}

// The width the rows around an item leave unused beside it, from the item
// up to its widget's top layout: stretches, gaps at the ends, and a column
// wider than the item.
int roomBeside(QLayout* top, QLayoutItem* item)
{
    int room = 0;
    for (QLayout* holder = holderOf(top, item); holder; item = holder, holder = holder == top ? nullptr : holderOf(top, holder)) {
        const QRect inside = holder->contentsRect();
        auto* box = qobject_cast<QBoxLayout*>(holder);
        const bool row = box && (box->direction() == QBoxLayout::LeftToRight || box->direction() == QBoxLayout::RightToLeft);
        if (!row) {
            room += std::max(0, inside.width() - item->geometry().width());
            continue;
        }
        int used = 0, shown = 0;
        for (int i = 0; i < holder->count(); ++i) {
            QLayoutItem* at = holder->itemAt(i);
            if (at->spacerItem() || at->isEmpty())
                continue;
            used += at->geometry().width();
            ++shown;
        }
        const int spacing = std::max(0, box->spacing());
        room += std::max(0, inside.width() - used - spacing * std::max(0, shown - 1));
    }
    return room;
}

// The width the rows around a widget leave unused beside it, if its
// parent lays it out.
std::optional<int> roomAround(const QWidget& w)
{
    if (!w.parentWidget() || !w.parentWidget()->layout())
        return std::nullopt;
    QLayout* top = w.parentWidget()->layout();
    QLayoutItem* item = nullptr;
    QList<QLayout*> pending{top};
    while (!pending.isEmpty() && !item) {
        QLayout* holder = pending.takeFirst();
        item = itemOf(holder, &w);
        for (int i = 0; i < holder->count() && !item; ++i)
            if (QLayout* inner = holder->itemAt(i)->layout())
                pending << inner;
    }
    if (!item)
        return std::nullopt;
    return roomBeside(top, item);
}

// An elided label cut although the rows around it leave the room its whole
// text needs.
std::optional<QString> needlessCut(const QLabel& label)
{
    auto* elided = dynamic_cast<const ElidedLabel*>(&label);
    if (!elided || !elided->isCut())
        return std::nullopt;
    const int missing = elided->sizeHint().width() - label.width();
    const std::optional<int> room = roomAround(label);
    if (room && *room >= missing)
        return QStringLiteral("cut to \"%1\" with %2 px free beside it, %3 needed").arg(label.text()).arg(*room).arg(missing);
    return std::nullopt;
}

// Texts a kit control cut as it painted: an interface label always (the
// window's smallest size shows every label whole), data only while the rows
// around the control leave it the room it asks for.
QStringList paintedCutFaults(QWidget& w)
{
    QStringList faults;
    const QList<PaintedCut> cuts = paintedCuts(&w);
    if (cuts.isEmpty())
        return faults;
    for (const PaintedCut& cut : cuts) {
        if (cut.kind == PaintedTextKind::label) {
            faults << QStringLiteral("paints the label \"%1\" cut").arg(cut.text);
            continue;
        }
        const int missing = w.sizeHint().width() - w.width();
        const std::optional<int> room = missing > 0 ? roomAround(w) : std::nullopt;
        if (room && *room >= missing)
            faults << QStringLiteral("paints \"%1\" cut with %2 px free beside it, %3 needed")
                          .arg(cut.text)
                          .arg(*room)
                          .arg(missing);
    }
    return faults;
}

// A bar laid over its siblings by hand: its parent lays out the others, not
// it. A barrier or sheet over the whole parent is no bar.
bool isFloatingBar(const QWidget& w)
{
    const QWidget* parent = w.parentWidget();
    return parent && parent->layout() && w.layout() && parent->layout()->indexOf(const_cast<QWidget*>(&w)) < 0
           && 2 * w.height() < parent->height()
           && !qobject_cast<const QAbstractScrollArea*>(parent) && !scrolledBy(w);
}

bool isField(const QWidget& w)
{
    if (auto* label = qobject_cast<const QLabel*>(&w))
        return !label->text().isEmpty();
    return qobject_cast<const QAbstractButton*>(&w) || qobject_cast<const QLineEdit*>(&w)
           || qobject_cast<const QTextEdit*>(&w) || qobject_cast<const QPlainTextEdit*>(&w);
}

// Fields under a floating bar that no scrolling brings out from under it.
QStringList coveredFields(const QWidget& bar, const QWidget& root)
{
    QStringList covered;
    const QWidget* parent = bar.parentWidget();
    const QRect cover = bar.geometry();
    for (QWidget* field : parent->findChildren<QWidget*>()) {
        if (!isField(*field) || !field->isVisible() || field->isWindow() || bar.isAncestorOf(field) || field == &bar)
            continue;
        const QRect at(field->mapTo(parent, QPoint(0, 0)), field->size());
        const QRect under = at.intersected(cover);
        if (under.height() <= kSlack || under.width() <= kSlack)
            continue;
        // Inside a scroll area the field may still scroll up past the bar.
        bool scrollsFree = false;
        for (const QWidget* up = field->parentWidget(); up && up != parent; up = up->parentWidget()) {
            auto* area = qobject_cast<const QAbstractScrollArea*>(up->parentWidget());
            if (!area || area->viewport() != up)
                continue;
            const QScrollBar* vertical = area->verticalScrollBar();
            scrollsFree = at.bottom() - (vertical->maximum() - vertical->value()) < cover.top();
            break;
        }
        if (!scrollsFree)
            covered << describe(*field, root);
    }
    return covered;
}

// The direction w's rows and text follow: left to right inside a control
// laid out so in both languages, else the interface's.
Qt::LayoutDirection wantedDirection(const QWidget& w, const QWidget& root, Qt::LayoutDirection ui)
{
    for (const QWidget* at = &w; at; at = at == &root ? nullptr : at->parentWidget()) {
        if (isLeftToRightByDesign(*at))
            return Qt::LeftToRight;
    }
    return ui;
}

} // namespace

QStringList layoutFaults(const QWidget& root)
{
    QStringList faults;
    const Qt::LayoutDirection ui = root.layoutDirection();
    QList<QWidget*> widgets{const_cast<QWidget*>(&root)};
    widgets += root.findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        if (w != &root && (w->isWindow() || !w->isVisibleTo(&root) || !w->isVisible()))
            continue;
        const auto fault = [&](const QString& what) { faults << describe(*w, root) + QStringLiteral(": ") + what; };
        const Qt::LayoutDirection wanted = wantedDirection(*w, root, ui);
        if (w != &root) {
            if (auto place = placeFault(*w))
                fault(*place);
        }
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (auto cut = labelCut(*label)) {
                fault(QStringLiteral("cut: ") + *cut);
            } else if (auto needless = needlessCut(*label)) {
                fault(*needless);
            } else if (!label->text().isEmpty() && label->pixmap().isNull()) {
                const auto want = wantedSide(*label, wanted);
                const auto ink = inkSide(*label);
                if (want && ink && *want != *ink)
                    fault(QStringLiteral("its text stands at the %1, not at the %2").arg(*ink, *want));
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (auto cut = buttonCut(*button))
                fault(QStringLiteral("cut: ") + *cut);
        }
        if (!qobject_cast<QLabel*>(w))
            for (const QString& cut : paintedCutFaults(*w))
                fault(cut);
        if (auto row = rowFault(*w, wanted))
            fault(*row);
        if (w != &root && isFloatingBar(*w)) {
            for (const QString& field : coveredFields(*w, root))
                fault(QStringLiteral("lies over ") + field);
        }
    }
    return faults;
}

} // namespace orv::test
