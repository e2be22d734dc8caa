#pragma once

namespace orv {

class ServiceLocator;

// The roles source and repository, one each for the process (the staff
// feature reads the same repository), and a new state holder per lookup.
void registerClinicRolesServices(ServiceLocator& locator);

} // namespace orv
