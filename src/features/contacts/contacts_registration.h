#pragma once

namespace orv {

class ServiceLocator;

// The clinic's directory of colleagues: source and repository once per
// process, a use case and a state holder per lookup.
void registerContactServices(ServiceLocator& locator);

// Provides "ContactsWindowsPage" to the page registry: each page gets a new
// contacts state holder from the container; its back control pops the root
// router.
void provideContactPages(ServiceLocator& locator);

} // namespace orv
