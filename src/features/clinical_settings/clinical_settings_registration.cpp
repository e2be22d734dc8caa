/*
 * Wires the settings feature into the service locator as a chain: the HTTP source, the repository
 * over it, the bloc over the repository, and a page that shows the bloc. The source, bloc and page
 * are given as lambdas that look up what they need when they run.
 */
#include "features/clinical_settings/clinical_settings_registration.h"

#include "features/clinical_settings/data/datasources/clinical_settings_remote_data_source.h"
#include "features/clinical_settings/data/repositories/clinical_settings_repository_impl.h"
#include "features/clinical_settings/presentation/state/clinical_settings_bloc.h"
#include "features/clinical_settings/presentation/pages/clinical_settings_windows_page.h"

#include "core/auth/api_client.h"
#include "core/clinical/session/clinical_session.h"
#include "core/di/registration.h"
#include "core/di/service_locator.h"
#include "core/navigation/page_registry.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

void registerClinicalSettingsServices(ServiceLocator& s)
{
    s.registerLazySingleton<ClinicalSettingsRemoteDataSource>([](ServiceLocator& l) {
        // Only the client is handed on, not the ApiClient it came from, so that client must
        // outlive the source.
        return std::make_shared<ClinicalSettingsRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<ClinicalSettingsRepository, ClinicalSettingsRepositoryImpl, ClinicalSettingsRemoteDataSource,
                   ClinicPreferencesService>(s);
    s.registerFactory<ClinicalSettingsBloc>([](ServiceLocator& l) {
        // The callback holds its own shared_ptr to the session, so the bloc can refresh it later
        // without the locator.
        std::shared_ptr<clinical::ClinicalSession> session = l.get<clinical::ClinicalSession>();
        return std::make_shared<ClinicalSettingsBloc>(l.get<ClinicalSettingsRepository>(),
                                                      [session] { return session->refreshQuietly(); });
    });
}

void provideClinicalSettingsPage(ServiceLocator& s)
{
    ServiceLocator* locator = &s;
    // Looked up at once, so the PageRegistry must be registered before this call. The stored
    // lambda keeps a bare pointer to the locator, which must therefore outlive the page provider.
    s.get<PageRegistry>()->provide(QStringLiteral("ClinicalSettingsWindowsPage"),
                                   [locator](const PageRegistry::Args& args) -> QWidget* {
        return new ClinicalSettingsWindowsPage(locator->get<ClinicalSettingsBloc>(), args.parent);
    });
}

} // namespace orv
