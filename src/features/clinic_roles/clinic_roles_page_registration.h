#pragma once

namespace orv {

class ServiceLocator;

// Provides "ClinicRolesWindowsPage" to the page registry: each page gets a
// new state holder.
void provideClinicRolesPage(ServiceLocator& locator);

} // namespace orv
