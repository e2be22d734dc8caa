#pragma once

namespace orv {

class ServiceLocator;

// The settings source and repository, one each for the process, and a new
// state holder per lookup (it refreshes the clinical session).
void registerClinicalSettingsServices(ServiceLocator& locator);

// Provides "ClinicalSettingsWindowsPage" to the page registry.
void provideClinicalSettingsPage(ServiceLocator& locator);

} // namespace orv
