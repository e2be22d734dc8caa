#include "features/account/account_registration.h"

#include "features/account/data/datasources/account_remote_data_source.h"
#include "features/account/data/repositories/account_repository_impl.h"
#include "features/account/domain/usecases/get_account_use_case.h"
#include "features/account/presentation/entry/account_bloc.h"

#include "core/analytics/analytics_service.h"
#include "core/auth/api_client.h"
#include "core/di/registration.h"

namespace orv {

void registerAccountServices(ServiceLocator& s)
{
    s.registerLazySingleton<AccountRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<AccountRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<AccountRepository, AccountRepositoryImpl, AccountRemoteDataSource>(s);
    registerUseCase<GetAccountUseCase, AccountRepository>(s);
    registerLazyOf<AccountBloc, AccountBloc, GetAccountUseCase, AnalyticsService>(s);
}

} // namespace orv
