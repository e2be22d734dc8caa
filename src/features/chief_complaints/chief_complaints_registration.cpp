/*
 * Wires the complaint feature into the service locator, from the HTTP source through the
 * repository and use case to the cubit. The lambdas look up their dependencies when they run, not
 * at registration.
 */
#include "features/chief_complaints/chief_complaints_registration.h"

#include "features/chief_complaints/data/datasources/chief_complaint_remote_data_source.h"
#include "features/chief_complaints/data/repositories/chief_complaint_repository_impl.h"
#include "features/chief_complaints/presentation/entry/chief_complaints_cubit.h"

#include "core/auth/api_client.h"
#include "core/di/registration.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

void registerChiefComplaintServices(ServiceLocator& s)
{
    s.registerLazySingleton<ChiefComplaintRemoteDataSource>([](ServiceLocator& l) {
        auto api = l.get<ApiClient>();
        // The source holds only a raw pointer to the client, so the deleter captures api and keeps
        // the ApiClient alive until the source has been deleted.
        return std::shared_ptr<ChiefComplaintRemoteDataSource>(new ChiefComplaintRemoteDataSourceImpl(api->http()),
                                                               [api](ChiefComplaintRemoteDataSource* p) { delete p; });
    });
    registerLazyOf<ChiefComplaintRepository, ChiefComplaintRepositoryImpl, ChiefComplaintRemoteDataSource,
                   ClinicPreferencesService>(s);
    registerUseCase<GetChiefComplaintsUseCase, ChiefComplaintRepository>(s);
    // A factory, so each lookup gets a cubit with its own list and query.
    s.registerFactory<ChiefComplaintsCubit>(
        [](ServiceLocator& l) { return std::make_shared<ChiefComplaintsCubit>(l.get<GetChiefComplaintsUseCase>()); });
}

} // namespace orv
