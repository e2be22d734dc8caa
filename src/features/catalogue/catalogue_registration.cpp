/*
 * Registers the catalogue chain from remote source through repository and use case to the cubit;
 * the source and the cubit fetch what they need from the locator when they are created.
 */
#include "features/catalogue/catalogue_registration.h"

#include "features/catalogue/data/datasources/catalogue_remote_data_source.h"
#include "features/catalogue/data/repositories/catalogue_repository_impl.h"
#include "features/catalogue/presentation/entry/clinical_catalogue_cubit.h"

#include "core/auth/api_client.h"
#include "core/di/registration.h"

namespace orv {

void registerCatalogueServices(ServiceLocator& s)
{
    s.registerLazySingleton<CatalogueRemoteDataSource>([](ServiceLocator& l) {
        // The source is built on the client's http(), so the deleter holds a share of the client
        // and keeps it alive until the source is deleted.
        auto api = l.get<ApiClient>();
        return std::shared_ptr<CatalogueRemoteDataSource>(new CatalogueRemoteDataSourceImpl(api->http()),
                                                          [api](CatalogueRemoteDataSource* p) { delete p; });
    });
    registerLazyOf<CatalogueRepository, CatalogueRepositoryImpl, CatalogueRemoteDataSource>(s);
    registerUseCase<GetCatalogueUseCase, CatalogueRepository>(s);
    s.registerFactory<ClinicalCatalogueCubit>(
        [](ServiceLocator& l) { return std::make_shared<ClinicalCatalogueCubit>(l.get<GetCatalogueUseCase>()); });
}

} // namespace orv
