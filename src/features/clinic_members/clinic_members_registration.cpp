/*
 * Registers the clinic members feature, from the HTTP source through the repository to the bloc.
 * The lambdas for source and bloc fetch what they need when they run, so registering builds
 * neither of them.
 */
#include "features/clinic_members/clinic_members_registration.h"

#include "features/clinic_members/data/datasources/clinic_members_remote_data_source.h"
#include "features/clinic_members/data/repositories/clinic_members_repository_impl.h"
#include "features/clinic_members/presentation/state/clinic_members_bloc.h"
#include "features/clinic_roles/domain/repositories/clinic_roles_repository.h"

#include "core/auth/api_client.h"
#include "core/di/registration.h"
#include "core/di/service_locator.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

void registerClinicMembersServices(ServiceLocator& s)
{
    s.registerLazySingleton<ClinicMembersRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<ClinicMembersRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    // Besides the source, the repository takes the roles repository and the clinic preferences,
    // neither of which is registered here.
    registerLazyOf<ClinicMembersRepository, ClinicMembersRepositoryImpl, ClinicMembersRemoteDataSource,
                   ClinicRolesRepository, ClinicPreferencesService>(s);
    // A factory, so two open pages do not share a state, though both work through the same
    // repository.
    s.registerFactory<ClinicMembersBloc>([](ServiceLocator& l) {
        return std::make_shared<ClinicMembersBloc>(l.get<ClinicMembersRepository>());
    });
}

} // namespace orv
