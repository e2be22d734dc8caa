#include "features/reservations/reservations_registration.h"

#include "features/reservations/presentation/bloc/reservation_bloc.h"
#include "features/reservations/presentation/windows/reservation_windows_page.h"

#include "core/config/build_config.h"
#include "core/di/service_locator.h"
#include "core/navigation/page_registry.h"
#include "core/platform/url_launcher.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

namespace orv {

void provideReservationPages(ServiceLocator& s)
{
    ServiceLocator* locator = &s;
    s.get<PageRegistry>()->provide(QStringLiteral("ReservationWindowsPage"), [locator](const PageRegistry::Args& args) {
        auto timers = locator->get<TimerSource>();
        auto launcher = locator->get<UrlLauncher>();
        ReservationPageDeps deps;
        deps.bloc = [locator] { return locator->get<ReservationBloc>(); };
        deps.preferences = locator->get<ClinicPreferencesService>();
        deps.help = HelpSupportDeps{supportPhoneNumberSetting(), clickToChatUrlSetting(), launcher.get(), timers.get()};
        deps.contact = ContactCallDeps{launcher.get(), clickToChatUrlSetting(), timers.get()};
        deps.clock = locator->get<Clock>();
        return static_cast<QWidget*>(new ReservationWindowsPage(args.dark, std::move(deps)));
    });
}

void setReservationPageDark(QWidget* page, bool dark)
{
    if (auto* reservations = qobject_cast<ReservationWindowsPage*>(page))
        reservations->setDark(dark);
}

} // namespace orv
