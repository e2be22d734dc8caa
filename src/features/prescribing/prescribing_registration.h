#pragma once

namespace orv {

class ServiceLocator;

// The visit's prescription road: data source and repository once per
// process, use cases anew on every lookup, a holder per visit page.
void registerPrescribingServices(ServiceLocator& locator);

} // namespace orv
