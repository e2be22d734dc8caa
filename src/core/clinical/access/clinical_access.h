#pragma once
#include "core/async/observable.h"
#include "core/clinical/live/clinical_data.h"

#include <functional>
#include <memory>
#include <optional>

namespace orv {

class ClinicPreferencesService;
class Clock;
class TimerSource;

// The engine as one use of a clinical entry point finds it: its interface
// for screens and the clinic the clinical session activated last.
struct ClinicalEngine {
    std::shared_ptr<clinical::ClinicalData> data;
    std::shared_ptr<const Observable<std::optional<qint64>>> activeClinic;

    std::optional<qint64> activeClinicId() const
    {
        return activeClinic ? activeClinic->value() : std::nullopt;
    }
};

// How the clinical entry points reach the engine. The composition root
// installs it once; `lookup` asks the container on every call, so nothing
// here holds the engine between uses. None: no engine in this process.
struct ClinicalAccess {
    std::function<std::optional<ClinicalEngine>()> lookup;
    const Clock* clock = nullptr;
    TimerSource* timers = nullptr;
    // The preferences service, or null when none is registered.
    std::function<std::shared_ptr<ClinicPreferencesService>()> preferences;
};

// Replaces the installed access; unset parts fall back on no engine and the
// process's installed time (core/time/process_time.h).
void installClinicalAccess(ClinicalAccess access);

// The engine for this use, or none (not registered, or its lookup failed).
std::optional<ClinicalEngine> clinicalEngine();
// The preferences service for this use, or null.
std::shared_ptr<ClinicPreferencesService> clinicalPreferences();
const Clock& clinicalClock();
TimerSource& clinicalTimers();

} // namespace orv
