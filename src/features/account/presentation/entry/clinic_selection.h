#pragma once
#include "features/account/domain/entities/account.h"

#include "core/error/result.h"

#include <QString>

#include <any>
#include <functional>

namespace orv {

class AccountBloc;
class AnalyticsService;
class ClinicPreferencesService;

// How a page moves on: the router's go, pop and whether it can pop.
struct PageNavigation {
    std::function<void(const QString& location, std::any extra)> go;
    std::function<bool()> canPop;
    std::function<void()> pop;
};

// Stores the clinic with all its details, and the loaded account's user keys
// when given (the preferences' change counter moves, so the home shell is
// rebuilt), and records the choice.
Result<void> selectClinic(ClinicPreferencesService& prefs, AnalyticsService& analytics, const Clinic& clinic,
                          const Account* account);
// Opens the clinic picker (through push) with the loaded account's clinics,
// or an empty list before the account loaded.
void openClinicSwitch(const AccountBloc& account, const std::function<void(const QString&, std::any)>& push);
// Records the choice only.
void trackClinicSelected(AnalyticsService& analytics, const Clinic& clinic);

} // namespace orv
