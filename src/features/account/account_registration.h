#pragma once

namespace orv {

class ServiceLocator;

// The signed-in account and its clinics: source and repository once per
// process, one state holder for the session.
void registerAccountServices(ServiceLocator& locator);

// Provides "AccountLoadingPage" and "ClinicPickerPage" to the page registry,
// wired to the root router.
void provideAccountPages(ServiceLocator& locator);

} // namespace orv
