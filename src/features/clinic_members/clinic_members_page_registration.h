#pragma once

namespace orv {

class ServiceLocator;

// Provides "ClinicMembersWindowsPage" to the page registry: each page gets
// a new state holder.
void provideClinicMembersPage(ServiceLocator& locator);

} // namespace orv
