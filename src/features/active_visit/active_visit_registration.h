#pragma once

namespace orv {

class ServiceLocator;

// The visit page's holders and the visits table's road.
void registerActiveVisitServices(ServiceLocator& locator);

} // namespace orv
