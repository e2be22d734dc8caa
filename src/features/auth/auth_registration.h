#pragma once

namespace orv {

class LocaleCubit;
class ServiceLocator;

// Sign-in: the stored token pair, the sign-in requests and the login
// page's state holder.
void registerAuthServices(ServiceLocator& locator);

// "LoginPage" to the page registry, on the container's timers and clock.
// With a language state the sign-in screen gets its top controls (language
// switch, help) and the diagnostics corner button.
void provideAuthPages(ServiceLocator& locator, LocaleCubit* locale = nullptr);

} // namespace orv
