#pragma once
#include "features/account/domain/entities/account.h"

#include "core/error/result.h"

#include <QString>

#include <any>
#include <functional>

namespace orv {

class AnalyticsService;
class ClinicPreferencesService;

// How a page moves on: the router's go, pop and whether it can pop.
struct PageNavigation {
    std::function<void(const QString& location, std::any extra)> go;
    std::function<bool()> canPop;
    std::function<void()> pop;
};

// Stores the clinic with all its details (the preferences' change counter
// moves, so the home shell is rebuilt) and records the choice.
Result<void> selectClinic(ClinicPreferencesService& prefs, AnalyticsService& analytics, const Clinic& clinic);
// Records the choice only.
void trackClinicSelected(AnalyticsService& analytics, const Clinic& clinic);

} // namespace orv
