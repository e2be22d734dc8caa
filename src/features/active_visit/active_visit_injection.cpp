/*
 * Registers the prescription data source, repository and use cases with the service locator. The
 * chain is built backwards on demand: a use case asks for the repository, which asks for the data
 * source and the clinic preferences, which in turn lead to the API client's HTTP object.
 */
#include "features/active_visit/active_visit_injection.h"

#include "features/active_visit/data/datasources/prescription_remote_data_source.h"
#include "features/active_visit/data/repositories/prescription_repository_impl.h"
#include "features/active_visit/domain/usecases/prescription_use_cases.h"

#include "core/auth/api_client.h"
#include "core/di/service_locator.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

namespace {
// Fits use cases whose constructor takes just the repository; one with more dependencies needs its
// own registration.
template <typename UseCase>
void useCase(ServiceLocator& s)
{
    s.registerFactory<UseCase>(
        [](ServiceLocator& l) { return std::make_shared<UseCase>(l.get<PrescriptionRepository>()); });
}
} // namespace

void registerActiveVisitServices(ServiceLocator& s)
{
    s.registerLazySingleton<PrescriptionRemoteDataSource>([](ServiceLocator& l) {
        // The data source is handed the client's http() result, not the ApiClient pointer itself.
        return std::make_shared<PrescriptionRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    s.registerLazySingleton<PrescriptionRepository>([](ServiceLocator& l) {
        return std::make_shared<PrescriptionRepositoryImpl>(l.get<PrescriptionRemoteDataSource>(),
                                                            l.get<ClinicPreferencesService>());
    });
    useCase<GetPatientPrescriptionsUseCase>(s);
    useCase<CreatePrescriptionUseCase>(s);
    useCase<UpdatePrescriptionUseCase>(s);
    useCase<SignPrescriptionUseCase>(s);
    useCase<RevokePrescriptionUseCase>(s);
    useCase<SendPrescriptionUseCase>(s);
}

} // namespace orv
