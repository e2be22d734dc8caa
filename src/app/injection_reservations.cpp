// Reservations: the booking data layer and the tab's state holder, which
// creates the patients of check-ins through the patients feature.
#include "app/injection.h"

#include "core/auth/api_client.h"
#include "core/services/clinic_preferences_service.h"
#include "features/reservations/data/datasources/reservation_remote_data_source.h"
#include "features/reservations/data/repositories/reservation_repository_impl.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/reservations/domain/usecases/reservation_use_cases.h"
#include "features/reservations/presentation/bloc/booking_patient.h"
#include "features/reservations/presentation/bloc/reservation_bloc.h"

namespace orv {

namespace {
// Works for use cases whose constructor needs nothing but the reservation repository; one with a
// second dependency has to be registered by hand, as ReservationBloc is below.
template <typename UseCase>
void injectionReservationsUseCase(ServiceLocator& s)
{
    s.registerFactory<UseCase>([](ServiceLocator& l) { return std::make_shared<UseCase>(l.get<ReservationRepository>()); });
}
} // namespace

// Needs ApiClient and ClinicPreferencesService from other registrations, and CreatePatientUseCase
// from registerPatientServices. A container without the patient services can still resolve the
// reservation use cases, but not ReservationBloc.
void registerReservationServices(ServiceLocator& s)
{
    s.registerLazySingleton<ReservationRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<ReservationRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    // The five use cases below share this one repository, and through it one data source and one
    // set of clinic preferences.
    s.registerLazySingleton<ReservationRepository>([](ServiceLocator& l) {
        return std::make_shared<ReservationRepositoryImpl>(l.get<ReservationRemoteDataSource>(),
                                                           l.get<ClinicPreferencesService>());
    });
    injectionReservationsUseCase<GetReservationsUseCase>(s);
    injectionReservationsUseCase<CreateReservationUseCase>(s);
    injectionReservationsUseCase<UpdateReservationUseCase>(s);
    injectionReservationsUseCase<CancelReservationUseCase>(s);
    injectionReservationsUseCase<ArriveReservationUseCase>(s);
    s.registerFactory<ReservationBloc>([](ServiceLocator& l) {
        // The bloc does not receive CreatePatientUseCase directly: bookingPatientsVia wraps it,
        // and the bloc sees only the result. That call is the one link from reservations to the
        // patients feature here.
        return std::make_shared<ReservationBloc>(
            l.get<GetReservationsUseCase>(), l.get<CreateReservationUseCase>(), l.get<UpdateReservationUseCase>(),
            l.get<CancelReservationUseCase>(), l.get<ArriveReservationUseCase>(),
            bookingPatientsVia(l.get<CreatePatientUseCase>()));
    });
}

} // namespace orv
