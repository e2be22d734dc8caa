// Sign-in and account: the token store, the REST client and the two
// features' data layers.
#include "app/injection.h"
#include "app/session_pages.h"

#include "core/analytics/analytics_service.h"
#include "core/auth/api_client.h"
#include "core/platform/secure_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/services/device_info_service.h"
#include "features/account/data/datasources/account_remote_data_source.h"
#include "features/account/data/repositories/account_repository_impl.h"
#include "features/account/domain/usecases/get_account_use_case.h"
#include "features/account/presentation/entry/account_bloc.h"
#include "features/auth/presentation/entry/auth_bloc.h"
#include "features/auth/data/datasources/auth_local_data_source_impl.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/usecases/auth_use_cases.h"

namespace orv {

void registerSessionServices(ServiceLocator& s)
{
    s.registerLazySingleton<SessionEnvironment>([](ServiceLocator&) {
        return std::make_shared<SessionEnvironment>(SessionEnvironment{ApiClient::defaultOptions()});
    });
    // Features take the session's timer source and clock from the container, so a test
    // that registers its own environment runs them in its time.
    s.registerFactory<TimerSource>([](ServiceLocator& l) {
        auto env = l.get<SessionEnvironment>();
        return std::shared_ptr<TimerSource>(env, env->timers);
    });
    s.registerFactory<Clock>([](ServiceLocator& l) {
        auto env = l.get<SessionEnvironment>();
        return std::shared_ptr<Clock>(env, env->clock);
    });
    s.registerLazySingleton<AuthLocalDataSource>([](ServiceLocator& l) {
        return std::make_shared<AuthLocalDataSourceImpl>(l.get<SecureStore>());
    });
    s.registerLazySingleton<ApiClient>([](ServiceLocator& l) {
        // The client keeps references: the container holds all four for good.
        const auto env = l.get<SessionEnvironment>();
        return std::make_shared<ApiClient>(*l.get<AuthLocalDataSource>(), *l.get<AuthStatusNotifier>(),
                                           *l.get<ClinicPreferencesService>(), env->api,
                                           *env->timers, *env->clock);
    });
    s.registerLazySingleton<AccountRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<AccountRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    s.registerLazySingleton<AuthRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<AuthRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    s.registerLazySingleton<AuthRepository>([](ServiceLocator& l) {
        return std::make_shared<AuthRepositoryImpl>(l.get<AuthRemoteDataSource>(), l.get<AuthLocalDataSource>(),
                                                    l.get<ClinicPreferencesService>(), l.get<AuthStatusNotifier>(),
                                                    l.get<DeviceInfoService>());
    });
    s.registerFactory<LogoutUseCase>([](ServiceLocator& l) { return std::make_shared<LogoutUseCase>(l.get<AuthRepository>()); });
    s.registerFactory<RequestLoginOtpUseCase>([](ServiceLocator& l) {
        return std::make_shared<RequestLoginOtpUseCase>(l.get<AuthRepository>());
    });
    s.registerFactory<VerifyLoginOtpUseCase>([](ServiceLocator& l) {
        return std::make_shared<VerifyLoginOtpUseCase>(l.get<AuthRepository>());
    });
    s.registerLazySingleton<AccountRepository>([](ServiceLocator& l) {
        return std::make_shared<AccountRepositoryImpl>(l.get<AccountRemoteDataSource>());
    });
    s.registerFactory<GetAccountUseCase>([](ServiceLocator& l) {
        return std::make_shared<GetAccountUseCase>(l.get<AccountRepository>());
    });
    s.registerFactory<AuthBloc>([](ServiceLocator& l) {
        return std::make_shared<AuthBloc>(l.get<RequestLoginOtpUseCase>(), l.get<VerifyLoginOtpUseCase>(),
                                          l.get<LogoutUseCase>(), l.get<AuthStatusNotifier>(), l.get<AnalyticsService>(),
                                          *l.get<SessionEnvironment>()->timers);
    });
    s.registerLazySingleton<AccountBloc>([](ServiceLocator& l) {
        return std::make_shared<AccountBloc>(l.get<GetAccountUseCase>(), l.get<AnalyticsService>());
    });
}

} // namespace orv
