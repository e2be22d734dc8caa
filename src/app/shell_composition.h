#pragma once
#include "core/di/service_locator.h"

#include <QString>

#include <any>

namespace orv {

class ThemeCubit;

// Pushes a route on the root router, above the shell.
void pushAboveShell(const QString& location, std::any extra = {});

// Provides "AppSidebarV2" to the page registry: the shell with its six tab
// pages (from the registry, placeholders until their features land).
void provideShellPage(ServiceLocator& locator, ThemeCubit& theme);

} // namespace orv
