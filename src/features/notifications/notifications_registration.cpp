#include "features/notifications/notifications_registration.h"

#include "features/notifications/data/datasources/notification_remote_data_source.h"
#include "features/notifications/data/datasources/notification_web_socket_data_source.h"
#include "features/notifications/data/push_messaging_service.h"
#include "features/notifications/data/repositories/notification_repository_impl.h"
#include "features/notifications/presentation/bloc/notifications_bloc.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/di/service_locator.h"
#include "core/network/ws_channel_factory.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/services/auth_status_notifier.h"
#include "core/util/api_endpoints.h"

namespace orv {

namespace {
template <typename UseCase>
void useCase(ServiceLocator& s)
{
    s.registerFactory<UseCase>(
        [](ServiceLocator& l) { return std::make_shared<UseCase>(l.get<NotificationRepository>()); });
}
} // namespace

void registerNotificationServices(ServiceLocator& s)
{
    s.registerLazySingleton<NotificationRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<NotificationRemoteDataSourceImpl>(l.get<ApiClient>()->http(), SystemClock::instance());
    });
    s.registerFactory<NotificationWebSocketDataSource>([](ServiceLocator& l) {
        return std::make_shared<NotificationWebSocketDataSource>(l.get<WsChannelFactory>(), QtTimerSource::instance(),
                                                                 SystemClock::instance());
    });
    s.registerLazySingleton<NotificationRepository>([](ServiceLocator& l) {
        auto lifecycle = l.get<AppLifecycle>();
        LiveChannelEnvironment env{
            .timers = &QtTimerSource::instance(),
            .clock = &SystemClock::instance(),
            .random = &SecureRandom::instance(),
            .webSocketHost = ApiHosts::fromBuildSettings().webSocket,
            .connectivity = l.get<ConnectivityMonitor>()->changes(),
            .resumed = lifecycle->changes().map([](AppLifecycleState s) { return s == AppLifecycleState::Resumed; }),
        };
        return std::make_shared<NotificationRepositoryImpl>(l.get<NotificationRemoteDataSource>(),
                                                            l.get<NotificationWebSocketDataSource>(),
                                                            l.get<AuthLocalDataSource>(), std::move(env));
    });
    useCase<GetNotificationsUseCase>(s);
    useCase<MarkNotificationReadUseCase>(s);
    useCase<WatchNotificationsUseCase>(s);
    useCase<StopNotificationsUseCase>(s);
    useCase<RegisterDeviceUseCase>(s);
    s.registerLazySingleton<PushMessagingService>([](ServiceLocator& l) {
        return std::make_shared<PushMessagingService>(l.get<RegisterDeviceUseCase>(), l.get<AuthStatusNotifier>(),
                                                      Logger(QStringLiteral("Push")));
    });
    s.registerLazySingleton<NotificationsBloc>([](ServiceLocator& l) {
        return std::make_shared<NotificationsBloc>(l.get<GetNotificationsUseCase>(), l.get<MarkNotificationReadUseCase>(),
                                                   l.get<WatchNotificationsUseCase>(), l.get<StopNotificationsUseCase>(),
                                                   l.get<AuthStatusNotifier>(), SystemClock::instance());
    });
}

} // namespace orv
