#pragma once
#include "core/async/observable.h"
#include "core/async/subscription.h"
#include "core/widgets/windows/shell_deps.h"
#include "core/widgets/windows/shell_tab.h"

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QStackedWidget;

namespace orv {

class AppSidebar;

// The main window of a signed-in user: the sidebar, then the six tab pages,
// all built at creation and kept alive side by side; choosing a tab only
// changes which one is shown. The notifications panel lies over the pages
// until a tab is chosen. A change of clinic replaces the whole shell.
class AppSidebarV2 : public QWidget {
    Q_OBJECT
public:
    explicit AppSidebarV2(AppSidebarV2Deps deps, QWidget* parent = nullptr);
    ~AppSidebarV2() override;

    int selectedIndex() const { return selectedIndex_; }
    bool notificationsOpen() const { return notificationsOpen_; }
    bool isCollapsed() const { return collapsed_.value(); }
    bool isDark() const { return dark_; }

    QWidget* page(ShellTab tab) const { return pages_.at(std::size_t(shellTabIndex(tab))); }
    QStackedWidget* pageStack() const { return stack_; }
    AppSidebar* sidebar() const { return sidebar_; }
    // The open notifications page, if the panel is open and one was built.
    QWidget* notificationsPanel() const { return panel_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void selectTab(int index);
    void openNotifications();
    void setDark(bool dark);
    void refresh();

    AppSidebarV2Deps deps_;
    int selectedIndex_ = 0;
    bool notificationsOpen_ = false;
    Observable<bool> collapsed_{false};
    bool dark_ = false;
    bool built_ = false;

    AppSidebar* sidebar_ = nullptr;
    QWidget* content_ = nullptr;
    QGridLayout* contentLayout_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::array<QWidget*, 6> pages_{};
    QPointer<QWidget> panel_;
    Subscription themeSubscription_;
};

} // namespace orv
