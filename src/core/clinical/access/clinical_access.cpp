/*
 * Keeps one process-wide set of lookups and time sources and answers every request for the engine,
 * the preferences, the clock or the timers from it. The lookups run anew on each call, and a
 * standard exception from one becomes an empty result with a warning, so callers have only absence
 * to handle.
 */
#include "core/clinical/access/clinical_access.h"

#include "core/logging/logger.h"
#include "core/time/process_time.h"

namespace orv {

namespace {
ClinicalAccess& installed()
{
    static ClinicalAccess access;
    return access;
}
} // namespace

void installClinicalAccess(ClinicalAccess access) { installed() = std::move(access); }

std::optional<ClinicalEngine> clinicalEngine()
{
    const auto& lookup = installed().lookup;
    if (!lookup)
        return std::nullopt;
    try {
        auto engine = lookup();
        // An engine without its data interface counts as none, so a caller that gets an engine may
        // use `data` unchecked.
        if (engine && !engine->data)
            return std::nullopt;
        return engine;
    } catch (const std::exception& e) {
        // A half-built engine must not take the screen that asked with it.
        Logger(QStringLiteral("Clinical")).warning(QStringLiteral("engine unavailable: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

std::shared_ptr<ClinicPreferencesService> clinicalPreferences()
{
    const auto& lookup = installed().preferences;
    if (!lookup)
        return nullptr;
    try {
        return lookup();
    } catch (const std::exception& e) {
        Logger(QStringLiteral("Clinical")).warning(QStringLiteral("preferences unavailable: ") + QString::fromUtf8(e.what()));
        return nullptr;
    }
}

const Clock& clinicalClock()
{
    const auto* clock = installed().clock;
    return clock ? *clock : processClock();
}

TimerSource& clinicalTimers()
{
    auto* timers = installed().timers;
    return timers ? *timers : processTimers();
}

} // namespace orv
