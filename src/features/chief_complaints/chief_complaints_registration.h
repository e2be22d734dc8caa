#pragma once

namespace orv {

class ServiceLocator;

// The complaint suggestions of the clinical editors: source and repository
// once per process, a use case and a holder per lookup.
void registerChiefComplaintServices(ServiceLocator& locator);

} // namespace orv
