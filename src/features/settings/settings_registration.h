#pragma once

namespace orv {

class LocaleCubit;
class ServiceLocator;
class ThemeCubit;

// Provides "SettingsWindowsPage" to the page registry. The language and
// theme holders live as long as the process, outside the container.
void provideSettingsPage(ServiceLocator& locator, LocaleCubit& locale, ThemeCubit& theme);

} // namespace orv
