/*
 * Registers the notification services and connects their presentation to the shell. The REST
 * source feeds one repository, its use cases feed one NotificationsBloc, and the bell, page and
 * toasts all work on that same bloc, so a read mark made in one place shows in the others.
 * Registration must come first, since the remaining functions resolve the bloc from the container.
 */
#include "features/notifications/notifications_registration.h"

#include "features/notifications/data/datasources/notification_remote_data_source.h"
#include "features/notifications/data/datasources/notification_web_socket_data_source.h"
#include "features/notifications/data/datasources/push_messaging_service.h"
#include "features/notifications/data/repositories/notification_repository_impl.h"
#include "features/notifications/presentation/pages/notifications_page.h"
#include "features/notifications/presentation/state/notifications_bloc.h"
#include "features/notifications/presentation/widgets/notification_bell.h"
#include "features/notifications/presentation/widgets/notification_toaster.h"
#include "features/notifications/presentation/widgets/notification_visuals.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/di/registration.h"
#include "core/di/service_locator.h"
#include "core/live/registered_live_environment.h"
#include "core/network/ws_channel_factory.h"
#include "core/services/auth_status_notifier.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "core/widgets/windows/shell_deps.h"

namespace orv {

void registerNotificationServices(ServiceLocator& s)
{
    s.registerLazySingleton<NotificationRemoteDataSource>([](ServiceLocator& l) {
        auto clock = l.get<Clock>();
        // The source stores a bare pointer to the clock, so the clock's shared pointer is handed
        // to keeping() to be held along with it.
        return keeping(new NotificationRemoteDataSourceImpl(l.get<ApiClient>()->http(), *clock), clock);
    });
    s.registerFactory<NotificationWebSocketDataSource>([](ServiceLocator& l) {
        auto timers = l.get<TimerSource>();
        auto clock = l.get<Clock>();
        // Timers and clock are both passed by reference and therefore both kept with the source.
        return keeping(new NotificationWebSocketDataSource(l.get<WsChannelFactory>(), *timers, *clock), timers, clock);
    });
    // A single instance matters: it owns the live channel, and the watch and stop use cases have
    // to reach the same one.
    s.registerLazySingleton<NotificationRepository>([](ServiceLocator& l) {
        return std::make_shared<NotificationRepositoryImpl>(l.get<NotificationRemoteDataSource>(),
                                                            l.get<NotificationWebSocketDataSource>(),
                                                            l.get<ApiClient>()->liveChannelAuth(), registeredLiveEnvironment(l));
    });
    registerUseCases<NotificationRepository, GetNotificationsUseCase, MarkNotificationReadUseCase,
                     WatchNotificationsUseCase, StopNotificationsUseCase, RegisterDeviceUseCase>(s);
    s.registerLazySingleton<PushMessagingService>([](ServiceLocator& l) {
        return std::make_shared<PushMessagingService>(l.get<RegisterDeviceUseCase>(), l.get<AuthStatusNotifier>(),
                                                      Logger(QStringLiteral("Push")));
    });
    s.registerLazySingleton<NotificationsBloc>([](ServiceLocator& l) {
        auto clock = l.get<Clock>();
        // The bloc keeps the clock as a plain pointer, hence keeping() again. The other arguments
        // are shared pointers and need no such help.
        return keeping(new NotificationsBloc(l.get<GetNotificationsUseCase>(), l.get<MarkNotificationReadUseCase>(),
                                             l.get<WatchNotificationsUseCase>(), l.get<StopNotificationsUseCase>(),
                                             l.get<AuthStatusNotifier>(), *clock),
                       clock);
    });
}

void provideNotificationShellWidgets(AppSidebarV2Deps& deps, ServiceLocator& locator)
{
    auto notifications = locator.get<NotificationsBloc>();
    // The capture shares ownership of the bloc, so the reference given to a bell stays valid at
    // least as long as this factory is stored.
    deps.widgets.notificationBell = [notifications](const NotificationBellSettings& settings) {
        return new NotificationBell(settings, *notifications);
    };
    // Built anew on every opening, so each one loads the list.
    deps.widgets.notificationsPage = [notifications, clock = locator.get<Clock>()] {
        // The page takes the clock by reference too, which is why the closure also holds the
        // clock.
        return new NotificationsPage(*notifications, *clock);
    };
    deps.notificationOpenSignal = &notificationOpenSignal();
}

std::function<void()> startNotifications(ServiceLocator& locator)
{
    // The capture is evaluated when the lambda is created, so the bloc is built here and not when
    // the returned function runs. Calling that function closes the bloc, which also stops the live
    // channel.
    return [notifications = locator.get<NotificationsBloc>()] { notifications->close(); };
}

QWidget* withNotificationToasts(QWidget* pages, ServiceLocator& locator, TimerSource& timers)
{
    // The host receives plain references and the shared pointer is a temporary, so the bloc must
    // be kept alive elsewhere and the timers must outlast the host.
    return new NotificationToastHost(pages, *locator.get<NotificationsBloc>(), timers);
}

} // namespace orv
