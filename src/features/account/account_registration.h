#pragma once

namespace orv {

class ServiceLocator;

// The signed-in account and its clinics: source and repository once per
// process, one state holder for the session.
void registerAccountServices(ServiceLocator& locator);

} // namespace orv
