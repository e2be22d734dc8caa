/*
 * Holds the shell's state (selected tab, collapsed, dark and notifications flags) and shows it.
 * Sidebar taps, the theme stream and the notification signal change a field, and refresh then
 * passes the whole state to the sidebar, switches the stacked page and opens or removes the
 * notifications panel. During construction setDark only records the theme; built_ opens its full
 * path once the sidebar and pages exist.
 */
#include "core/widgets/windows/app_sidebar_v2.h"

#include "core/theme/qv2_palette.h"
#include "core/widgets/windows/app_sidebar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>

namespace orv {

namespace {
// The position of ShellTab::patients; it must follow if the tab order changes.
constexpr int patientsIndex = 2;
}

AppSidebarV2::AppSidebarV2(AppSidebarV2Deps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps))
{
    // The theme stream gives the current flag at once.
    if (deps_.theme.darkValue)
        themeSubscription_ = deps_.theme.darkValue.listen([this](const bool& dark) { setDark(dark); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    AppSidebarActions actions{
        .onSelect = [this](int index) { selectTab(index); },
        .onToggleCollapse = [this] { collapsed_.set(!collapsed_.value()); },
        .onToggleTheme =
            [this] {
                if (deps_.theme.toggle)
                    deps_.theme.toggle();
            },
        .onOpenNotifications = [this] { openNotifications(); },
    };
    // Repeats the initial values of the fields here, so the sidebar is right before the first
    // refresh.
    sidebar_ = new AppSidebar(AppSidebarState{0, false, dark_, false}, std::move(actions), deps_.widgets, deps_.clinic,
                              deps_.onSwitchClinic, this);
    row->addWidget(sidebar_);
    // Only the sidebar follows the collapsed flag.
    connect(&collapsed_, &ObservableBase::changed, this, &AppSidebarV2::refresh);

    content_ = new QWidget(this);
    contentLayout_ = new QGridLayout(content_);
    contentLayout_->setContentsMargins(0, 0, 0, 0);
    contentLayout_->setSpacing(0);
    // The panel later shares this grid cell with the stack, which is how it covers the pages.
    stack_ = new QStackedWidget(content_);
    contentLayout_->addWidget(stack_, 0, 0);
    row->addWidget(content_, 1);

    // Every page is built now, so each one's own start-up runs at creation.
    for (int i = 0; i < shellTabCount; ++i) {
        const ShellPage& spec = deps_.pages[std::size_t(i)];
        QWidget* page = spec.create ? spec.create(dark_) : nullptr;
        // A blank page fills the gap, so stack positions keep matching tab indexes.
        if (!page)
            page = new QWidget;
        pages_[std::size_t(i)] = page;
        stack_->addWidget(page);
    }
    stack_->setCurrentIndex(selectedIndex_);
    built_ = true;

    if (deps_.notificationOpenSignal)
        connect(deps_.notificationOpenSignal, &ObservableBase::changed, this, &AppSidebarV2::openNotifications);

    if (deps_.refreshClinicalQuietly)
        deps_.refreshClinicalQuietly();
}

AppSidebarV2::~AppSidebarV2() = default;

void AppSidebarV2::selectTab(int index)
{
    // Runs on entering, leaving or choosing patients again (0 to 2, 2 to 0, 2 to 2), not on 0 to
    // 1. It needs the old selectedIndex_, so it must come before the assignment.
    if (index == patientsIndex || selectedIndex_ == patientsIndex) {
        if (deps_.requestPatientsTabReset)
            deps_.requestPatientsTabReset();
    }
    if (auto tab = shellTabAt(index))
        enterShellTab(*tab);
    selectedIndex_ = index;
    notificationsOpen_ = false;
    refresh();
}

void AppSidebarV2::openNotifications()
{
    notificationsOpen_ = true;
    refresh();
}

void AppSidebarV2::setDark(bool dark)
{
    if (built_ && dark == dark_)
        return;
    dark_ = dark;
    // Until then the flag is only stored, and the pages receive it through create.
    if (!built_)
        return;
    for (int i = 0; i < shellTabCount; ++i) {
        const ShellPage& spec = deps_.pages[std::size_t(i)];
        if (spec.setDark)
            spec.setDark(pages_[std::size_t(i)], dark);
    }
    refresh();
}

void AppSidebarV2::refresh()
{
    sidebar_->setState({selectedIndex_, collapsed_.value(), dark_, notificationsOpen_});
    if (selectedIndex_ >= 0 && selectedIndex_ < stack_->count())
        stack_->setCurrentIndex(selectedIndex_);

    // A panel already open is kept when refresh runs again. If the factory gives nullptr, panel_
    // stays empty and the next refresh asks again.
    if (notificationsOpen_ && !panel_ && deps_.widgets.notificationsPage) {
        if (QWidget* panel = deps_.widgets.notificationsPage()) {
            panel_ = panel;
            contentLayout_->addWidget(panel, 0, 0);
            panel->raise();
            panel->show();
        }
    } else if (!notificationsOpen_ && panel_) {
        contentLayout_->removeWidget(panel_);
        panel_->hide();
        panel_->deleteLater();
        // Cleared at once, not when the deferred deletion happens, so reopening right away builds
        // a new panel.
        panel_ = nullptr;
    }
    update();
}

void AppSidebarV2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qv2Palette(dark_).appBg());
}

} // namespace orv
