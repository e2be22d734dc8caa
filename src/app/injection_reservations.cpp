// Reservations: the booking data layer and the tab's state holder.
#include "app/injection.h"

#include "core/auth/api_client.h"
#include "core/services/clinic_preferences_service.h"
#include "features/reservations/data/datasources/reservation_remote_data_source.h"
#include "features/reservations/data/repositories/reservation_repository_impl.h"
#include "features/reservations/domain/usecases/reservation_use_cases.h"

namespace orv {

namespace {
template <typename UseCase>
void useCase(ServiceLocator& s)
{
    s.registerFactory<UseCase>([](ServiceLocator& l) { return std::make_shared<UseCase>(l.get<ReservationRepository>()); });
}
} // namespace

void registerReservationServices(ServiceLocator& s)
{
    s.registerLazySingleton<ReservationRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<ReservationRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    s.registerLazySingleton<ReservationRepository>([](ServiceLocator& l) {
        return std::make_shared<ReservationRepositoryImpl>(l.get<ReservationRemoteDataSource>(),
                                                           l.get<ClinicPreferencesService>());
    });
    useCase<GetReservationsUseCase>(s);
    useCase<CreateReservationUseCase>(s);
    useCase<UpdateReservationUseCase>(s);
    useCase<CancelReservationUseCase>(s);
    useCase<ArriveReservationUseCase>(s);
}

} // namespace orv
