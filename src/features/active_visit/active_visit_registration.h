#pragma once

namespace orv {

class ServiceLocator;

// The visit's prescription road: data source and repository once per
// process, use cases anew on every lookup.
void registerActiveVisitServices(ServiceLocator& locator);

} // namespace orv
