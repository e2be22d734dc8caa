#pragma once
#include "core/theme/qv2_palette.h"
#include "core/widgets/windows/shell_deps.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QVariantAnimation;
class QVBoxLayout;

namespace orv {

namespace sidebar_detail {
class SidebarNavTile;
class SidebarLogo;
class ProfileRow;
} // namespace sidebar_detail

struct AppSidebarState {
    int selectedIndex = 0;
    bool collapsed = false;
    bool dark = false;
    bool notificationsOpen = false;
    friend bool operator==(const AppSidebarState&, const AppSidebarState&) = default;
};

struct AppSidebarActions {
    std::function<void(int index)> onSelect;
    std::function<void()> onToggleCollapse;
    std::function<void()> onToggleTheme;
    std::function<void()> onOpenNotifications;
};

// The sidebar of the main window: logo head, the six tab tiles, the unsent
// badge, the bell, the theme tile and the clinic row. Its width animates
// between expanded and collapsed; the inner layout follows the width it
// really has, so it turns compact as the width crosses the threshold.
class AppSidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int expandedWidth = 248;
    static constexpr int collapsedWidth = 64;
    static constexpr int compactBelow = 156;
    static constexpr int widthAnimationMs = 180;

    AppSidebar(AppSidebarState state, AppSidebarActions actions, const ShellWidgets& widgets,
               ShellClinicSource clinic, std::function<void()> onSwitchClinic, QWidget* parent = nullptr);

    void setState(const AppSidebarState& state);
    const AppSidebarState& state() const { return state_; }
    bool isCompact() const { return compact_; }

    sidebar_detail::SidebarNavTile* tabTile(int index) const { return tiles_.at(std::size_t(index)); }
    sidebar_detail::SidebarNavTile* themeTile() const { return themeTile_; }
    sidebar_detail::SidebarLogo* logoHead() const { return logo_; }
    sidebar_detail::ProfileRow* profileRow() const { return profile_; }
    QWidget* notificationBell() const { return bell_; }
    // The width animation, so tests can move it along without waiting.
    QVariantAnimation* widthAnimation() const { return widthAnim_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void changeEvent(QEvent* e) override;

private:
    void applyWidth(int width);
    void updateCompact();
    void relabel();
    void restyle();
    void rebuildBell();

    AppSidebarState state_;
    AppSidebarActions actions_;
    std::function<QWidget*(const NotificationBellSettings&)> bellFactory_;
    bool compact_ = false;

    QVBoxLayout* layout_;
    sidebar_detail::SidebarLogo* logo_;
    std::array<sidebar_detail::SidebarNavTile*, 6> tiles_{};
    QVBoxLayout* bellHost_;
    QPointer<QWidget> bell_;
    NotificationBellSettings bellBuiltWith_;
    bool bellBuilt_ = false;
    sidebar_detail::SidebarNavTile* themeTile_;
    sidebar_detail::ProfileRow* profile_;
    QVariantAnimation* widthAnim_;
};

} // namespace orv
