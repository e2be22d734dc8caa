/*
 * Wires the booking feature into the service container and the page registry. The first function
 * registers the chain from data source through repository and use cases to the state holder; the
 * second registers a builder that resolves the page's dependencies from that container when the
 * page is asked for. Services must therefore be registered before a page is built, not before the
 * builder is provided.
 */
#include "features/reservations/reservations_registration.h"

#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/reservations/data/datasources/reservation_remote_data_source.h"
#include "features/reservations/data/repositories/reservation_repository_impl.h"
#include "features/reservations/domain/usecases/reservation_use_cases.h"
#include "features/reservations/presentation/state/booking_patient.h"
#include "features/reservations/presentation/state/reservation_bloc.h"
#include "features/reservations/presentation/pages/reservation_windows_page.h"

#include "core/auth/api_client.h"
#include "core/config/build_config.h"
#include "core/di/registration.h"
#include "core/di/service_locator.h"
#include "core/navigation/page_registry.h"
#include "core/platform/url_launcher.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

namespace orv {

void registerReservationServices(ServiceLocator& s)
{
    // Lazy: the API client is looked up on the first request for the data source, not during
    // registration.
    s.registerLazySingleton<ReservationRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<ReservationRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<ReservationRepository, ReservationRepositoryImpl, ReservationRemoteDataSource,
                   ClinicPreferencesService>(s);
    registerUseCases<ReservationRepository, GetReservationsUseCase, CreateReservationUseCase, UpdateReservationUseCase,
                     CancelReservationUseCase, ArriveReservationUseCase>(s);
    // A factory, so a lookup builds a new holder and two pages do not share booking state.
    s.registerFactory<ReservationBloc>([](ServiceLocator& l) {
        return std::make_shared<ReservationBloc>(
            l.get<GetReservationsUseCase>(), l.get<CreateReservationUseCase>(), l.get<UpdateReservationUseCase>(),
            l.get<CancelReservationUseCase>(), l.get<ArriveReservationUseCase>(),
            bookingPatientsVia(l.get<CreatePatientUseCase>()));
    });
}

void provideReservationPages(ServiceLocator& s)
{
    // The builder and the page's holder callback keep this pointer, so the container must outlive
    // both.
    ServiceLocator* locator = &s;
    s.get<PageRegistry>()->provide(QStringLiteral("ReservationWindowsPage"), [locator](const PageRegistry::Args& args) {
        // The page gets raw pointers to these two, and the shared pointers here end with the
        // builder. Another owner must keep both services alive while the page uses them.
        auto timers = locator->get<TimerSource>();
        auto launcher = locator->get<UrlLauncher>();
        ReservationPageDeps deps;
        // Passed as a function, so the holder is created when the page calls it rather than here.
        deps.bloc = [locator] { return locator->get<ReservationBloc>(); };
        deps.preferences = locator->get<ClinicPreferencesService>();
        deps.help = HelpSupportDeps{supportPhoneNumberSetting(), clickToChatUrlSetting(), launcher.get(), timers.get()};
        deps.contact = ContactCallDeps{launcher.get(), clickToChatUrlSetting(), timers.get()};
        deps.clock = locator->get<Clock>();
        return static_cast<QWidget*>(new ReservationWindowsPage(args.dark, std::move(deps), args.parent));
    });
}

void setReservationPageDark(QWidget* page, bool dark)
{
    // The cast gives null for a null pointer or another kind of widget, and the call then does
    // nothing.
    if (auto* reservations = qobject_cast<ReservationWindowsPage*>(page))
        reservations->setDark(dark);
}

} // namespace orv
