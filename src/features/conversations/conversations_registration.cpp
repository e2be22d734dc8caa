#include "features/conversations/conversations_registration.h"

#include "features/conversations/data/datasources/conversation_remote_data_source.h"
#include "features/conversations/data/datasources/conversation_web_socket_data_source.h"
#include "features/conversations/data/repositories/conversation_repository_impl.h"
#include "features/conversations/domain/usecases/conversation_use_cases.h"
#include "features/conversations/presentation/bloc/conversation_thread_bloc.h"
#include "features/conversations/presentation/bloc/conversations_inbox_bloc.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/di/service_locator.h"
#include "core/network/ws_channel_factory.h"
#include "core/time/clock.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/services/clinic_preferences_service.h"
#include "core/util/api_endpoints.h"

namespace orv {

namespace {
template <typename UseCase>
void useCase(ServiceLocator& s)
{
    s.registerFactory<UseCase>(
        [](ServiceLocator& l) { return std::make_shared<UseCase>(l.get<ConversationRepository>()); });
}
} // namespace

void registerConversationServices(ServiceLocator& s)
{
    s.registerLazySingleton<ConversationRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<ConversationRemoteDataSourceImpl>(l.get<ApiClient>()->http(), SystemClock::instance());
    });
    s.registerFactory<ConversationWebSocketDataSource>([](ServiceLocator& l) {
        return std::make_shared<ConversationWebSocketDataSource>(l.get<WsChannelFactory>(), QtTimerSource::instance(),
                                                                 SystemClock::instance());
    });
    s.registerLazySingleton<ConversationRepository>([](ServiceLocator& l) {
        auto lifecycle = l.get<AppLifecycle>();
        LiveChannelEnvironment env{
            .timers = &QtTimerSource::instance(),
            .clock = &SystemClock::instance(),
            .random = &SecureRandom::instance(),
            .webSocketHost = ApiHosts::fromBuildSettings().webSocket,
            .connectivity = l.get<ConnectivityMonitor>()->changes(),
            .resumed = lifecycle->changes().map([](AppLifecycleState s) { return s == AppLifecycleState::Resumed; }),
        };
        return std::make_shared<ConversationRepositoryImpl>(
            l.get<ConversationRemoteDataSource>(), l.get<ConversationWebSocketDataSource>(),
            l.get<AuthLocalDataSource>(), l.get<ClinicPreferencesService>(), std::move(env));
    });
    useCase<WatchConversationsUseCase>(s);
    useCase<StopWatchingConversationsUseCase>(s);
    useCase<ReconnectConversationsUseCase>(s);
    useCase<GetConversationMessagesUseCase>(s);
    useCase<SendMessageUseCase>(s);
    s.registerFactory<ConversationsInboxBloc>([](ServiceLocator& l) {
        return std::make_shared<ConversationsInboxBloc>(l.get<WatchConversationsUseCase>(),
                                                        l.get<StopWatchingConversationsUseCase>(),
                                                        l.get<ReconnectConversationsUseCase>());
    });
    s.registerFactory<ConversationThreadBloc>([](ServiceLocator& l) {
        // The clock outlives the holder: it is held with it.
        auto clock = l.get<Clock>();
        auto* bloc = new ConversationThreadBloc(l.get<GetConversationMessagesUseCase>(), l.get<SendMessageUseCase>(),
                                                l.get<WatchConversationsUseCase>(),
                                                l.get<StopWatchingConversationsUseCase>(), *clock);
        return std::shared_ptr<ConversationThreadBloc>(bloc, [clock](ConversationThreadBloc* b) { delete b; });
    });
}

} // namespace orv
