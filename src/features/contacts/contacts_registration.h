#pragma once

namespace orv {

class ServiceLocator;

// The clinic's directory of colleagues: source and repository once per
// process, a use case and a state holder per lookup.
void registerContactServices(ServiceLocator& locator);

} // namespace orv
