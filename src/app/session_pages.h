#pragma once
#include "core/di/service_locator.h"

namespace orv {

// Provides "LoginPage", "AccountLoadingPage" and "ClinicPickerPage" to the
// page registry, wired to the root router.
void provideSessionPages(ServiceLocator& locator);

} // namespace orv
