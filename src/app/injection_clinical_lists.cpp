// The pick lists and complaint suggestions that feed the clinical editors.
#include "app/injection.h"

#include "core/auth/api_client.h"
#include "core/services/clinic_preferences_service.h"
#include "features/catalogue/data/datasources/catalogue_remote_data_source.h"
#include "features/catalogue/data/repositories/catalogue_repository_impl.h"
#include "features/catalogue/presentation/entry/clinical_catalogue_cubit.h"
#include "features/chief_complaints/data/datasources/chief_complaint_remote_data_source.h"
#include "features/chief_complaints/data/repositories/chief_complaint_repository_impl.h"
#include "features/chief_complaints/presentation/entry/chief_complaints_cubit.h"
#include "features/clinical/presentation/shared/clinical_editor_services.h"
#include "core/time/clock.h"

namespace orv {

// Two chains of the same shape, one for the catalogue and one for chief complaints: data source,
// repository, use case, cubit. Each lambda asks the locator it is passed for the layer below, so
// resolving a cubit pulls in its chain down to ApiClient, which has to be registered by then.
void registerClinicalListServices(ServiceLocator& s)
{
    s.registerLazySingleton<CatalogueRemoteDataSource>([](ServiceLocator& l) {
        auto api = l.get<ApiClient>();
        // The custom deleter is there to hold api: the client whose http() went into the data
        // source stays alive until the data source has been deleted. With make_shared that hold
        // would end when the lambda returns.
        return std::shared_ptr<CatalogueRemoteDataSource>(new CatalogueRemoteDataSourceImpl(api->http()),
                                                          [api](CatalogueRemoteDataSource* p) { delete p; });
    });
    s.registerLazySingleton<CatalogueRepository>([](ServiceLocator& l) {
        return std::make_shared<CatalogueRepositoryImpl>(l.get<CatalogueRemoteDataSource>());
    });
    s.registerFactory<GetCatalogueUseCase>(
        [](ServiceLocator& l) { return std::make_shared<GetCatalogueUseCase>(l.get<CatalogueRepository>()); });
    s.registerFactory<ClinicalCatalogueCubit>(
        [](ServiceLocator& l) { return std::make_shared<ClinicalCatalogueCubit>(l.get<GetCatalogueUseCase>()); });

    s.registerLazySingleton<ChiefComplaintRemoteDataSource>([](ServiceLocator& l) {
        auto api = l.get<ApiClient>();
        // As for the catalogue, the deleter carries a share of the client.
        return std::shared_ptr<ChiefComplaintRemoteDataSource>(new ChiefComplaintRemoteDataSourceImpl(api->http()),
                                                               [api](ChiefComplaintRemoteDataSource* p) { delete p; });
    });
    s.registerLazySingleton<ChiefComplaintRepository>([](ServiceLocator& l) {
        // Unlike the catalogue repository, this one also needs the clinic preferences, so
        // ClinicPreferencesService has to be resolvable too.
        return std::make_shared<ChiefComplaintRepositoryImpl>(l.get<ChiefComplaintRemoteDataSource>(),
                                                              l.get<ClinicPreferencesService>());
    });
    s.registerFactory<GetChiefComplaintsUseCase>([](ServiceLocator& l) {
        return std::make_shared<GetChiefComplaintsUseCase>(l.get<ChiefComplaintRepository>());
    });
    s.registerFactory<ChiefComplaintsCubit>(
        [](ServiceLocator& l) { return std::make_shared<ChiefComplaintsCubit>(l.get<GetChiefComplaintsUseCase>()); });
}

void connectClinicalEditors(ServiceLocator& s)
{
    // The lambdas keep a reference to s, so the locator must outlive the installed services. The
    // clock is SystemClock itself and not the container's Clock, so a test's own
    // SessionEnvironment does not change it.
    installClinicalEditorServices({
        [&s]() -> std::shared_ptr<ChiefComplaintsCubit> {
            // Checked at each call, so the cubit may be registered after this function has run;
            // without a registration the caller gets null.
            return s.isRegistered<ChiefComplaintsCubit>() ? s.get<ChiefComplaintsCubit>() : nullptr;
        },
        [&s]() -> std::shared_ptr<ClinicalCatalogueCubit> {
            return s.isRegistered<ClinicalCatalogueCubit>() ? s.get<ClinicalCatalogueCubit>() : nullptr;
        },
        &SystemClock::instance(),
    });
}

} // namespace orv
