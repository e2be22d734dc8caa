#pragma once

namespace orv {

class ServiceLocator;
struct AppSidebarV2Deps;

// The user's notifications: REST source, repository (so one channel for the
// process), state holder and the inert push service once each; a new
// channel source and a new use case per lookup.
void registerNotificationServices(ServiceLocator& locator);

// The sidebar's bell and notifications page over the process's holder, and
// the signal a toast's opening sends the sidebar.
void provideNotificationShellWidgets(AppSidebarV2Deps& deps, ServiceLocator& locator);

} // namespace orv
