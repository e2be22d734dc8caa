/*
 * Stores a chosen clinic and reports the choice to analytics, and opens the clinic picker with the
 * clinics already loaded.
 */
#include "features/account/presentation/entry/clinic_selection.h"

#include "features/account/presentation/entry/account_bloc.h"

#include "core/analytics/analytics_service.h"
#include "core/navigation/app_routes.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

void trackClinicSelected(AnalyticsService& analytics, const Clinic& clinic)
{
    analytics.group(QStringLiteral("clinic"), QString::number(clinic.id));
    Json props = Json::object();
    props["clinic_id"] = clinic.id;
    props["role"] = clinic.role.toStdString();
    analytics.capture(QStringLiteral("clinic_selected"), std::move(props));
}

Result<void> selectClinic(ClinicPreferencesService& prefs, AnalyticsService& analytics, const Clinic& clinic,
                          const Account* account)
{
    // A withdrawn clinic cleared the user's keys with it: the next clinic
    // takes them again from the account, or a physician could not sign.
    Result<void> user;
    if (account) {
        // The braced list is evaluated in full before the loop starts, so all three saves run even
        // if the first fails; the loop then keeps the first error.
        for (auto r : {prefs.saveDoctorId(account->id), prefs.saveDoctorName(account->fullName),
                       prefs.saveIsPhysician(account->isPhysician)})
            if (!r && user)
                user = r;
    }
    auto saved = prefs.saveClinic(clinic);
    trackClinicSelected(analytics, clinic);
    // A failed clinic save outranks a failed user key; with the clinic saved, the caller still
    // learns of the key's error.
    return saved ? user : saved;
}

void openClinicSwitch(const AccountBloc& account, const std::function<void(const QString&, std::any)>& push)
{
    QList<Clinic> clinics;
    // In any other state the picker gets an empty list. It still counts as a value in the route's
    // extra, so the page doesn't reload the account by itself.
    if (const auto* loaded = std::get_if<AccountLoaded>(&account.state()))
        clinics = loaded->account.clinics;
    if (push)
        push(AppRoutes::clinicPicker, clinics);
}

} // namespace orv
