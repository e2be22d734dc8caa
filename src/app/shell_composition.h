#pragma once
#include "core/di/service_locator.h"

namespace orv {

class ThemeCubit;

// Provides "AppSidebarV2" to the page registry: the shell with its six tab
// pages (from the registry, placeholders until their features land).
void provideShellPage(ServiceLocator& locator, ThemeCubit& theme);

} // namespace orv
