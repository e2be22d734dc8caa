#pragma once
#include "core/di/service_locator.h"

namespace orv {

// Provides "ContactsWindowsPage" to the page registry: each page gets a new
// contacts state holder from the container; its back control pops the root
// router.
void provideContactPages(ServiceLocator& locator);

} // namespace orv
