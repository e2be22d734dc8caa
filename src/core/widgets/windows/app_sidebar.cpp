/*
 * Builds the vertical navigation rail and keeps it in step with one state value handed in by its
 * owner. Taps change no state here: they call the owner's callbacks, and the new state comes back
 * through setState, which starts the width animation, recolours the parts and marks the active
 * tile. Each animation step goes through applyWidth to updateCompact, which switches the tiles,
 * logo and clinic row between full and compact when the real width crosses the threshold. The bell
 * is replaced rather than updated; rebuildBell compares the flags it was last built with, so the
 * other methods may call it freely.
 */
#include "core/widgets/windows/app_sidebar.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/motion.h"
#include "core/theme/rtl.h"
#include "core/widgets/windows/shell_tab.h"
#include "core/widgets/windows/sidebar_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orv {

using sidebar_detail::NavItemData;
using sidebar_detail::ProfileRow;
using sidebar_detail::SidebarLogo;
using sidebar_detail::SidebarNavTile;

namespace {

// With these side paddings a tile is 248 - 2 * 14 = 220 px wide when expanded and 64 - 2 * 9 = 46
// px when collapsed.
constexpr int padTopBottom = 18;
constexpr int padSide = 14;
constexpr int padSideCompact = 9;
constexpr int tileSpacing = 3;

struct TabItem {
    const char* icon;
    // A pointer to the getter, not a string, lets the table be constexpr while the label still
    // comes from the localizations in use when an entry is built.
    QString (AppLocalizations::*label)() const;
};

// Line icons in ShellTab order: a tray, a calendar, a group of people, a
// payment card, a speech bubble, a gear.
constexpr std::array<TabItem, shellTabCount> tabItems = {{
    {"inbox", &AppLocalizations::shellTabQueue},
    {"calendar", &AppLocalizations::shellTabReservations},
    {"users", &AppLocalizations::shellTabPatients},
    {"credit-card", &AppLocalizations::shellTabPayments},
    {"message-circle", &AppLocalizations::shellTabConversations},
    {"settings", &AppLocalizations::shellTabSettings},
}};

// The index must lie in 0 to shellTabCount - 1, since operator[] on the array does not check it.
NavItemData tabEntry(int index, const AppLocalizations& l)
{
    const TabItem& item = tabItems[std::size_t(index)];
    return {QString::fromLatin1(item.icon), (l.*item.label)()};
}

// The theme tile offers the other theme.
NavItemData themeEntry(bool dark, const AppLocalizations& l)
{
    return dark ? NavItemData{QStringLiteral("sun"), l.shellLightMode()}
                : NavItemData{QStringLiteral("moon"), l.shellDarkMode()};
}

} // namespace

// Children are added from top to bottom, so the order of these blocks is the order on screen. The
// tap handlers look into actions_ at the time of the tap and skip an empty callback.
AppSidebar::AppSidebar(AppSidebarState state, AppSidebarActions actions, const ShellWidgets& widgets,
                       ShellClinicSource clinic, std::function<void()> onSwitchClinic, QWidget* parent)
    : QWidget(parent), state_(state), actions_(std::move(actions)), bellFactory_(widgets.notificationBell),
      layout_(new QVBoxLayout(this)), widthAnim_(new QVariantAnimation(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setFixedWidth(state_.collapsed ? collapsedWidth : expandedWidth);
    layout_->setSpacing(0);

    auto toggleCollapse = [this] {
        if (actions_.onToggleCollapse)
            actions_.onToggleCollapse();
    };
    QWidget* logo = widgets.logo ? widgets.logo(BrandLogoSettings{}) : nullptr;
    logo_ = new SidebarLogo(logo, toggleCollapse, this);
    layout_->addWidget(logo_);

    // Only the tab tiles scroll; the logo above and the bell, theme tile and clinic row below keep
    // their place in a short window.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* tileColumn = new QWidget(scroll);
    tileColumn->setAutoFillBackground(false);
    auto* tileLayout = new QVBoxLayout(tileColumn);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->setSpacing(tileSpacing);
    const AppLocalizations& l = AppLocalizations::of(locale());
    for (int i = 0; i < shellTabCount; ++i) {
        auto* tile = new SidebarNavTile(tabEntry(i, l), 19, 14.5,
                                        [this, i] {
                                            if (actions_.onSelect)
                                                actions_.onSelect(i);
                                        },
                                        tileColumn);
        tile->setObjectName(QStringLiteral("shellTab%1").arg(i));
        tiles_[std::size_t(i)] = tile;
        tileLayout->addWidget(tile);
    }
    // The stretch takes the spare height, so the tiles stay packed at the top.
    tileLayout->addStretch(1);
    scroll->setWidget(tileColumn);
    // setWidget turns the fill on; the sidebar paints its own.
    tileColumn->setAutoFillBackground(false);
    layout_->addWidget(scroll, 1);

    if (QWidget* badge = widgets.clinicalUnsentBadge ? widgets.clinicalUnsentBadge() : nullptr) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(8, 4, 8, 4);
        row->addWidget(badge, 0, Qt::AlignCenter);
        layout_->addLayout(row);
    }

    // This empty layout holds the bell's place above the theme tile, so each rebuilt bell lands in
    // the same spot.
    bellHost_ = new QVBoxLayout;
    bellHost_->setContentsMargins(0, 0, 0, 0);
    layout_->addLayout(bellHost_);

    layout_->addSpacing(3);
    themeTile_ = new SidebarNavTile(themeEntry(state_.dark, l), 18, 14,
                                    [this] {
                                        if (actions_.onToggleTheme)
                                            actions_.onToggleTheme();
                                    },
                                    this);
    themeTile_->setObjectName(QStringLiteral("shellThemeTile"));
    layout_->addWidget(themeTile_);

    layout_->addSpacing(6);
    profile_ = new ProfileRow(std::move(clinic), std::move(onSwitchClinic), this);
    layout_->addWidget(profile_);

    widthAnim_->setDuration(widthAnimationMs);
    widthAnim_->setEasingCurve(QEasingCurve::OutCubic);
    connect(widthAnim_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { applyWidth(int(std::lround(v.toDouble()))); });

    compact_ = !(width() < compactBelow); // force the first layout pass
    // At width 248 compact_ was just set to true, so this pass computes false, sees a change, sets
    // the margins and builds the first bell. The rebuildBell call inside restyle then finds the
    // same flags and returns.
    updateCompact();
    restyle();
}

void AppSidebar::setState(const AppSidebarState& next)
{
    // state_ is replaced first, because restyle and rebuildBell read the member and not the
    // argument.
    const AppSidebarState old = std::exchange(state_, next);
    if (old.collapsed != next.collapsed) {
        const int target = next.collapsed ? collapsedWidth : expandedWidth;
        widthAnim_->stop();
        if (Motion::enabled()) {
            // Starting from the current width lets a toggle in mid-animation turn round without a
            // jump: stopped at 120 on the way to 64, it grows from 120 to 248.
            widthAnim_->setStartValue(double(width()));
            widthAnim_->setEndValue(double(target));
            widthAnim_->start();
        } else {
            applyWidth(target);
        }
    }
    if (old.dark != next.dark)
        restyle();
    // No tab is marked while the notifications are open, although selectedIndex keeps its value.
    for (int i = 0; i < shellTabCount; ++i)
        tiles_[std::size_t(i)]->setActive(!next.notificationsOpen && next.selectedIndex == i);
    // Does nothing if restyle has just built the bell, since that one already used the new
    // notificationsOpen.
    rebuildBell();
}

void AppSidebar::applyWidth(int w)
{
    // Qt holds back the resize event of a hidden widget until it is shown, so the compact check is
    // also made directly here.
    setFixedWidth(w);
    updateCompact();
}

void AppSidebar::resizeEvent(QResizeEvent*) { updateCompact(); }

void AppSidebar::updateCompact()
{
    // The threshold 156 is the midpoint of 248 and 64. Width 156 still counts as full and 155 is
    // compact; steps that do not cross it return early.
    const bool compact = width() < compactBelow;
    if (compact == compact_)
        return;
    compact_ = compact;
    const int side = compact ? padSideCompact : padSide;
    layout_->setContentsMargins(side, padTopBottom, side, padTopBottom);
    for (auto* tile : tiles_)
        tile->setCompact(compact);
    themeTile_->setCompact(compact);
    logo_->setCompact(compact);
    profile_->setCompact(compact);
    rebuildBell();
}

void AppSidebar::restyle()
{
    const Qv2Palette palette(state_.dark);
    for (int i = 0; i < shellTabCount; ++i) {
        tiles_[std::size_t(i)]->setQv2Palette(palette);
        // The constructor relies on this call to mark the first active tile.
        tiles_[std::size_t(i)]->setActive(!state_.notificationsOpen && state_.selectedIndex == i);
    }
    themeTile_->setQv2Palette(palette);
    themeTile_->setEntry(themeEntry(state_.dark, AppLocalizations::of(locale())));
    logo_->setQv2Palette(palette);
    profile_->setQv2Palette(palette);
    rebuildBell();
    update();
}

void AppSidebar::relabel()
{
    // The clinic row is left out because it handles the locale change in its own changeEvent.
    const AppLocalizations& l = AppLocalizations::of(locale());
    for (int i = 0; i < shellTabCount; ++i)
        tiles_[std::size_t(i)]->setEntry(tabEntry(i, l));
    themeTile_->setEntry(themeEntry(state_.dark, l));
    logo_->update();
}

void AppSidebar::rebuildBell()
{
    if (!bellFactory_)
        return;
    // bellBuilt_ is set even when the factory returns nullptr, so a missing bell is not asked for
    // again until dark, compact or active changes.
    const bool active = state_.notificationsOpen;
    if (bellBuilt_ && bellBuiltWith_.dark == state_.dark && bellBuiltWith_.compact == compact_
        && bellBuiltWith_.active == active)
        return;
    if (bell_) {
        // The old bell may be the one being tapped right now.
        bellHost_->removeWidget(bell_);
        // Leaving the layout does not hide a widget, and deleteLater waits for the event loop, so
        // without this the old bell would stay visible until then.
        bell_->hide();
        bell_->deleteLater();
    }
    bellBuiltWith_ = NotificationBellSettings{state_.dark, compact_, active, [this] {
                                                  if (actions_.onOpenNotifications)
                                                      actions_.onOpenNotifications();
                                              }};
    bellBuilt_ = true;
    bell_ = bellFactory_(bellBuiltWith_);
    if (bell_)
        bellHost_->addWidget(bell_);
}

void AppSidebar::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::LocaleChange)
        relabel();
    // The border line changes sides with the direction: at width 248 it is at x = 247, or at x = 0
    // when right to left.
    if (e->type() == QEvent::LayoutDirectionChange)
        update();
}

void AppSidebar::paintEvent(QPaintEvent*)
{
    const Qv2Palette palette(state_.dark);
    QPainter p(this);
    p.fillRect(rect(), palette.sidebarBg());
    // The line on the side that faces the content.
    const int x = rtl::isRtl(this) ? 0 : width() - 1;
    p.fillRect(QRect(x, 0, 1, height()), palette.border());
}

} // namespace orv
