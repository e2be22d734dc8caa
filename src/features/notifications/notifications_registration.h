#pragma once
#include <functional>

class QWidget;

namespace orv {

class ServiceLocator;
class TimerSource;
struct AppSidebarV2Deps;

// The user's notifications: REST source, repository (so one channel for the
// process), state holder and the inert push service once each; a new
// channel source and a new use case per lookup.
void registerNotificationServices(ServiceLocator& locator);

// The sidebar's bell and notifications page over the process's holder, and
// the signal a toast's opening sends the sidebar.
void provideNotificationShellWidgets(AppSidebarV2Deps& deps, ServiceLocator& locator);

// Makes the process's holder now, so it follows the sign-in state from here
// on; what it returns lets the user's channel go, on the way out.
std::function<void()> startNotifications(ServiceLocator& locator);

// The router's pages under a host that announces every new arrival of the
// process's holder with a toast, on the given timers.
QWidget* withNotificationToasts(QWidget* pages, ServiceLocator& locator, TimerSource& timers);

} // namespace orv
