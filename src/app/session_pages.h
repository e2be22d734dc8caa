#pragma once
#include "core/di/service_locator.h"
#include "core/network/http_client.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

class QWidget;

namespace orv {

// What the session wiring takes from outside: the service's address with its
// time-outs, and time. The container holds one (the build's address, the
// real clock); a test registers its own.
struct SessionEnvironment {
    HttpClientOptions api;
    TimerSource* timers = &QtTimerSource::instance();
    Clock* clock = &SystemClock::instance();
};

class LocaleCubit;

// Provides "LoginPage", "AccountLoadingPage" and "ClinicPickerPage" to the
// page registry, wired to the root router. With a language state the sign-in
// screen gets its top controls (language switch, help) and the diagnostics
// corner button.
void provideSessionPages(ServiceLocator& locator, LocaleCubit* locale = nullptr);

// Provides the Patients tab as "PatientsPage", with its holder from the
// container; the shell builds it once per clinic.
void providePatientsPages(ServiceLocator& locator);
// Hands the tab built from it a new theme, keeping its list and search.
void setPatientsPageDark(QWidget* page, bool dark);

} // namespace orv
