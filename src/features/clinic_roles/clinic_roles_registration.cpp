/*
 * Wires the roles feature from the HTTP client up to its state holder. Each layer looks up the one
 * below through the locator when it is first needed, so registering builds nothing.
 */
#include "features/clinic_roles/clinic_roles_registration.h"

#include "features/clinic_roles/data/datasources/clinic_roles_remote_data_source.h"
#include "features/clinic_roles/data/repositories/clinic_roles_repository_impl.h"
#include "features/clinic_roles/presentation/state/clinic_roles_bloc.h"

#include "core/auth/api_client.h"
#include "core/di/registration.h"
#include "core/di/service_locator.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

void registerClinicRolesServices(ServiceLocator& s)
{
    s.registerLazySingleton<ClinicRolesRemoteDataSource>([](ServiceLocator& l) {
        // The source stores only the address of this HTTP client, so the client must stay alive as
        // long as the source does.
        return std::make_shared<ClinicRolesRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<ClinicRolesRepository, ClinicRolesRepositoryImpl, ClinicRolesRemoteDataSource,
                   ClinicPreferencesService>(s);
    s.registerFactory<ClinicRolesBloc>([](ServiceLocator& l) {
        return std::make_shared<ClinicRolesBloc>(l.get<ClinicRolesRepository>());
    });
}

} // namespace orv
