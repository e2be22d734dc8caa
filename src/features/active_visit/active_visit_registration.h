#pragma once

namespace orv {

class ServiceLocator;

// The visit page's holders and the visits table's road.
void registerActiveVisitServices(ServiceLocator& locator);

// Provides the page to the page registry under "ActiveVisitWindowsPage".
void provideActiveVisitPages(ServiceLocator& locator);

} // namespace orv
