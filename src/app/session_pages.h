#pragma once
#include "core/di/service_locator.h"
#include "core/network/http_client.h"
#include "core/time/clock.h"
#include "core/time/random_source.h"
#include "core/time/timer_source.h"
#include "core/util/api_endpoints.h"

namespace orv {

// What the session wiring takes from outside: the service's address with its
// time-outs, its WebSocket and link hosts, time and randomness. The container holds one (the build's
// address, the real clock); a test registers its own.
struct SessionEnvironment {
    HttpClientOptions api;
    TimerSource* timers = &QtTimerSource::instance();
    Clock* clock = &SystemClock::instance();
    RandomSource* random = &SecureRandom::instance();
    // Where the live channels connect, beside the REST address.
    ApiHosts hosts = ApiHosts::fromBuildSettings();
};

class LocaleCubit;

// Provides "LoginPage", "AccountLoadingPage" and "ClinicPickerPage" to the
// page registry, wired to the root router. With a language state the sign-in
// screen gets its top controls (language switch, help) and the diagnostics
// corner button.
void provideSessionPages(ServiceLocator& locator, LocaleCubit* locale = nullptr);

} // namespace orv
