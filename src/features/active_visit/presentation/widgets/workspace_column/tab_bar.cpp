/*
 * Shows the workspace's tabs in a rounded box, marks the selected one and puts a dot on tabs with
 * unsaved drafts. The bar makes its items once and then only shows, orders and sizes them. A tap
 * is just reported through the callback; the highlight moves when the owner calls setTabs() with
 * the new tab. Whatever changes the width needed or available, such as a draft dot or a resize,
 * ends in fitTabs(), which gives up icons, then side margins, then label letters.
 */
#include "features/active_visit/presentation/widgets/workspace_column/tab_bar.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"
#include "features/active_visit/presentation/entry/visit_tab_hosts.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_text.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_icon.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/visit_draft_registry.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>

namespace orv {

namespace {
// sizeHint() and paintEvent() both build on these sizes, so the two must be changed together.
constexpr double kIcon = 14;
constexpr double kIconGap = 7;
constexpr double kDotGap = 6;
constexpr double kDot = 6;
constexpr int kPadX = 14;
constexpr int kPadY = 8;
// The bar's side margins, and what they narrow to before a label is cut.
constexpr int kBarSide = 20 + 8;
constexpr int kNarrowBarSide = 8;
} // namespace

WorkspaceTabItem::WorkspaceTabItem(VisitTab tab, bool dark, QWidget* parent)
    : Qv2Hover(parent), tab_(tab), dark_(dark),
      fill_(new AnimatedValue(this, 0, 140, QEasingCurve::OutCubic, [this](double) { update(); }))
{
    setObjectName(QStringLiteral("tab-") + visitTabName(tab));
    setAccessibleName(label());
    setAccessibleRole(QAccessible::PageTab);
    setAccessibleChecked(this, false);
    setTapCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString WorkspaceTabItem::label() const { return visitTabLabel(tab_, AppLocalizations::of(locale())); }

void WorkspaceTabItem::setSelected(bool selected)
{
    if (selected == selected_)
        return;
    selected_ = selected;
    setAccessibleChecked(this, selected);
    animateFill();
    update();
}

// The dot adds 6 + 6 = 12 px to the size hint, so the layout has to be told as well as the
// painter.
void WorkspaceTabItem::setDraft(bool draft)
{
    if (draft == draft_)
        return;
    draft_ = draft;
    updateGeometry();
    update();
}

void WorkspaceTabItem::hoverStateChange() { animateFill(); }

// One number holds the whole look: 0 at rest, 1 hovered, 2 selected. Selection wins over hover, so
// moving the pointer over the selected tab changes nothing.
void WorkspaceTabItem::animateFill() { fill_->animateTo(selected_ ? 2 : hovered() ? 1 : 0); }

void WorkspaceTabItem::setCompact(bool compact)
{
    if (compact == compact_)
        return;
    compact_ = compact;
    updateGeometry();
    update();
}

// With the Fixed policy the layout keeps to sizeHint(); Preferred lets it go down to
// minimumSizeHint(), and paintEvent() then cuts the label.
void WorkspaceTabItem::setShrinkable(bool shrinkable)
{
    if (shrinkable == shrinkable_)
        return;
    shrinkable_ = shrinkable;
    setSizePolicy(shrinkable ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

// A label 50 wide needs 14 + 7 + 50 + 2 × 14 = 99 with its icon, and 50 + 2 × 7 = 64 when compact.
// A draft dot adds 12 to either. Fractions are rounded up so the text is not cut for want of part
// of a pixel.
QSize WorkspaceTabItem::sizeHint() const
{
    const QFont f = qv2Text(this, {.size = 12.5, .weight = weight::bold}).font(font());
    const QFontMetricsF fm(f);
    double w = (compact_ ? 0 : kIcon + kIconGap) + fm.horizontalAdvance(label());
    if (draft_)
        w += kDotGap + kDot;
    const double h = std::max(kIcon, fm.height());
    return {int(std::ceil(w)) + 2 * (compact_ ? kPadX / 2 : kPadX), int(std::ceil(h)) + 2 * kPadY};
}

QSize WorkspaceTabItem::minimumSizeHint() const
{
    if (!shrinkable_)
        return sizeHint();
    // A few letters and the ellipsis stay.
    const QFontMetricsF fm(qv2Text(this, {.size = 12.5, .weight = weight::bold}).font(font()));
    return {int(std::ceil(fm.averageCharWidth() * 4)) + kPadX, sizeHint().height()};
}

void WorkspaceTabItem::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal(dark_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fill blends along transparent → hover → selected.
    const QColor none(0, 0, 0, 0);
    const QColor hover = pal.btnHover();
    const QColor selected = QColor::fromRgba(brand::primary);
    const double v = fill_->value();
    // The first half of the range blends into the hover colour, the second from there to the
    // selected one: 1.5 is halfway between the two. A tab selected from rest therefore passes
    // through the hover colour.
    const QColor fill = v <= 1 ? blendColors(none, hover, v) : blendColors(hover, selected, v - 1);
    if (fill.alpha() > 0)
        paintBox(p, rect(), 8, fill);
    const QColor fg = selected_ ? QColor(Qt::white) : pal.muted();
    const TextStyle text = qv2Text(this, {.size = 12.5, .weight = weight::bold, .color = fg});
    RowPieces pieces;
    // Takes off the same paddings, icon and dot that sizeHint() adds, so at its full hint width a
    // label has all the room it needs.
    const double room = width() - (compact_ ? kPadX : 2 * kPadX + kIcon + kIconGap) - (draft_ ? kDotGap + kDot : 0);
    const QString shown = elidePainted(this, QFontMetricsF(text.font(font())), label(), room, PaintedTextKind::label);
    if (!compact_) {
        pieces.push_back(RowPiece::icon(visitTabIcon(tab_), kIcon, fg));
        pieces.push_back(RowPiece::gap(kIconGap));
    }
    pieces.push_back(RowPiece::text(shown, text));
    if (draft_) {
        pieces.push_back(RowPiece::gap(kDotGap));
        pieces.push_back(RowPiece::dot(kDot, selected_ ? QColor(Qt::white) : selected));
    }
    paintRow(p, this, QRectF(rect()), pieces);
}

WorkspaceTabBar::WorkspaceTabBar(bool dark, std::function<void(VisitTab)> onTab, QWidget* parent)
    : QWidget(parent), dark_(dark), onTab_(std::move(onTab))
{
    setObjectName(QStringLiteral("WorkspaceTabBar"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(kBarSide, 12, kBarSide, 13);
    box_ = new QWidget(this);
    box_->setObjectName(QStringLiteral("tabBox"));
    row_ = new QHBoxLayout(box_);
    row_->setContentsMargins(3, 3, 3, 3);
    row_->setSpacing(0);
    outer->addWidget(box_);
    outer->addStretch(1);
    // An item is made for each of these tabs whatever is permitted, and stays hidden until
    // setTabs() shows it.
    const VisitTab all[] = {VisitTab::clinical, VisitTab::note,     VisitTab::prescription,
                            VisitTab::lab,      VisitTab::referral, VisitTab::report};
    for (VisitTab tab : all) {
        auto* item = new WorkspaceTabItem(tab, dark_, box_);
        // The focus is cleared before the callback, so a field being edited handles its loss of
        // focus before the owner can switch tabs.
        item->setOnTap([this, tab] {
            // A field being edited loses the focus also when the tab stays.
            if (QWidget* focused = QApplication::focusWidget())
                focused->clearFocus();
            if (onTab_)
                onTab_(tab);
        });
        item->hide();
        items_[tab] = item;
    }
}

// The row is rebuilt only when the permitted list or its order changes; selection and drafts are
// refreshed on each call. permitted may hold only tabs made in the constructor, because
// items_.at() throws for any other.
void WorkspaceTabBar::setTabs(const QList<VisitTab>& permitted, VisitTab shown)
{
    if (permitted != permitted_) {
        permitted_ = permitted;
        while (row_->count() > 0)
            row_->takeAt(0);
        for (auto& [tab, item] : items_) {
            const bool on = permitted.contains(tab);
            item->setVisible(on);
        }
        for (VisitTab tab : permitted)
            row_->addWidget(items_.at(tab));
        fitTabs();
    }
    for (auto& [tab, item] : items_)
        item->setSelected(tab == shown);
    refreshDrafts();
}

// Refreshes once straight away, since watching only reports later changes.
void WorkspaceTabBar::watchDrafts()
{
    VisitDraftScope::watch(this, [this] { refreshDrafts(); });
    refreshDrafts();
}

// A tab shows no dot when there is no registry or the tab has no draft slot. The dots change the
// widths, so the fit is worked out again at the end.
void WorkspaceTabBar::refreshDrafts()
{
    const VisitDraftRegistry* registry = VisitDraftScope::read(this);
    for (auto& [tab, item] : items_) {
        const auto slot = visitTabDraftSlot(tab);
        item->setDraft(registry && slot && registry->isDirty(*slot));
    }
    fitTabs();
}

QList<WorkspaceTabItem*> WorkspaceTabBar::items() const
{
    QList<WorkspaceTabItem*> out;
    for (VisitTab tab : permitted_)
        out << items_.at(tab);
    return out;
}

// Gives null for a tab that is not permitted, although its hidden item exists.
WorkspaceTabItem* WorkspaceTabBar::item(VisitTab tab) const
{
    const auto it = items_.find(tab);
    return it == items_.end() || !permitted_.contains(tab) ? nullptr : it->second;
}

void WorkspaceTabBar::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    fitTabs();
}

// Picks the mildest step that fits. At width 600 the box margins leave 594, and side margins of 28
// leave 538. If the full tabs need 700, icons go. If the compact tabs need 500, that is enough; if
// 560, the sides narrow to 8, leaving 578; if 600, the labels may shrink as well.
void WorkspaceTabBar::fitTabs()
{
    const QMargins inner = row_->contentsMargins();
    const int room = width() - inner.left() - inner.right();
    // A size hint depends on the item's mode, so each item is switched for the measurement and
    // then put back.
    const auto widthOf = [this](bool compact) {
        int sum = 0;
        for (VisitTab tab : permitted_) {
            WorkspaceTabItem* item = items_.at(tab);
            const bool was = item->isCompact();
            item->setCompact(compact);
            sum += item->sizeHint().width();
            item->setCompact(was);
        }
        return sum;
    };
    const bool compact = widthOf(false) > room - 2 * kBarSide;
    const int need = widthOf(compact);
    const bool narrowSides = need > room - 2 * kBarSide;
    const int side = narrowSides ? kNarrowBarSide : kBarSide;
    layout()->setContentsMargins(side, 12, side, 13);
    for (VisitTab tab : permitted_) {
        items_.at(tab)->setCompact(compact);
        items_.at(tab)->setShrinkable(need > room - 2 * side);
    }
}

// Paints the rounded box from box_'s geometry, behind the tabs. The divider takes the last pixel
// row, for which the bottom margin is 13 rather than 12.
void WorkspaceTabBar::paintEvent(QPaintEvent*)
{
    const Qv2Palette pal(dark_);
    QPainter p(this);
    p.fillRect(rect(), pal.card());
    p.fillRect(QRect(0, height() - 1, width(), 1), pal.cardBorder());
    p.setRenderHint(QPainter::Antialiasing);
    paintBox(p, QRectF(box_->geometry()), 11, pal.btnGhostBg(), pal.btnGhostBorder());
}

} // namespace orv
