#pragma once

namespace orv {

class ServiceLocator;

// The pick lists of the clinical editors: source and repository once per
// process, a use case and a holder per lookup.
void registerCatalogueServices(ServiceLocator& locator);

} // namespace orv
