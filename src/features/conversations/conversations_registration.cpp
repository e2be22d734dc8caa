/*
 * Wires the conversations feature into the service locator, from the REST and socket sources
 * through the repository and use cases to the two state holders. The lambdas fetch their own
 * dependencies when they run, not at registration. Both state holders reach the repository through
 * use cases, and because that repository is a single instance, its count of watchers covers them
 * both.
 */
#include "features/conversations/conversations_registration.h"

#include "features/conversations/data/datasources/conversation_remote_data_source.h"
#include "features/conversations/data/datasources/conversation_web_socket_data_source.h"
#include "features/conversations/data/repositories/conversation_repository_impl.h"
#include "features/conversations/domain/usecases/conversation_use_cases.h"
#include "features/conversations/presentation/state/conversation_thread_bloc.h"
#include "features/conversations/presentation/state/conversations_inbox_bloc.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/di/registration.h"
#include "core/di/service_locator.h"
#include "core/live/registered_live_environment.h"
#include "core/network/ws_channel_factory.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

namespace orv {

void registerConversationServices(ServiceLocator& s)
{
    s.registerLazySingleton<ConversationRemoteDataSource>([](ServiceLocator& l) {
        auto clock = l.get<Clock>();
        // The source stores only a bare pointer to the clock, so the shared clock is passed to
        // keeping together with it.
        return keeping(new ConversationRemoteDataSourceImpl(l.get<ApiClient>()->http(), *clock), clock);
    });
    s.registerFactory<ConversationWebSocketDataSource>([](ServiceLocator& l) {
        auto timers = l.get<TimerSource>();
        auto clock = l.get<Clock>();
        // Timers and clock go in by reference, so both shared owners are handed to keeping as
        // well.
        return keeping(new ConversationWebSocketDataSource(l.get<WsChannelFactory>(), *timers, *clock), timers, clock);
    });
    // This must stay a singleton: a second repository would count its own watchers and hold its
    // own channel, so a stop through one could not end a watch begun through the other.
    s.registerLazySingleton<ConversationRepository>([](ServiceLocator& l) {
        return std::make_shared<ConversationRepositoryImpl>(
            l.get<ConversationRemoteDataSource>(), l.get<ConversationWebSocketDataSource>(), l.get<ApiClient>()->liveChannelAuth(),
            l.get<ClinicPreferencesService>(), registeredLiveEnvironment(l));
    });
    registerUseCases<ConversationRepository, WatchConversationsUseCase, StopWatchingConversationsUseCase,
                     ReconnectConversationsUseCase, GetConversationMessagesUseCase, SendMessageUseCase>(s);
    s.registerFactory<ConversationsInboxBloc>([](ServiceLocator& l) {
        return std::make_shared<ConversationsInboxBloc>(l.get<WatchConversationsUseCase>(),
                                                        l.get<StopWatchingConversationsUseCase>(),
                                                        l.get<ReconnectConversationsUseCase>());
    });
    s.registerFactory<ConversationThreadBloc>([](ServiceLocator& l) {
        // The thread's state holder takes the clock by reference, so the shared clock goes to
        // keeping too; the inbox one takes no clock and needs no such step.
        auto clock = l.get<Clock>();
        return keeping(new ConversationThreadBloc(l.get<GetConversationMessagesUseCase>(), l.get<SendMessageUseCase>(),
                                                  l.get<WatchConversationsUseCase>(),
                                                  l.get<StopWatchingConversationsUseCase>(), *clock),
                       clock);
    });
}

} // namespace orv
