/*
 * Tells the service locator how to build the live queue: its REST source, its socket source, the
 * repository that joins them, the use cases over that repository and the page's bloc. The recipes
 * run at lookup, each pulling its own dependencies from the locator it is given. Much of the
 * wiring is about lifetime, since several objects take services as raw pointers or references and
 * something else has to hold the shared pointers for them.
 */
#include "features/queue/queue_registration.h"

#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/data/repositories/queue_repository_impl.h"
#include "features/queue/domain/usecases/queue_disconnect_gate.h"
#include "features/queue/domain/usecases/queue_use_cases.h"
#include "features/queue/presentation/state/queue_v2_bloc.h"
#include "features/reservations/domain/usecases/reservation_use_cases.h"

#include "core/analytics/analytics_service.h"
#include "core/auth/api_client.h"
#include "core/clinical/session/clinical_session.h"
#include "core/di/registration.h"
#include "core/network/ws_channel_factory.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/clock.h"
#include "core/time/random_source.h"
#include "core/time/timer_source.h"
#include "core/util/api_endpoints.h"

namespace orv {

void registerQueueServices(ServiceLocator& s)
{
    s.registerLazySingleton<QueueRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<QueueRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    // A factory, so a lookup gives a new socket source. It takes the timers by reference, which is
    // why their shared pointer is handed to keeping as well.
    s.registerFactory<QueueWebSocketDataSource>([](ServiceLocator& l) {
        auto timers = l.get<TimerSource>();
        return keeping(new QueueWebSocketDataSource(l.get<WsChannelFactory>(), *timers), timers);
    });
    // One store per process; it connects on its first watchQueue.
    s.registerLazySingleton<QueueRepository>([](ServiceLocator& l) -> std::shared_ptr<QueueRepository> {
        // These stay in named shared pointers because the environment below takes only raw ones;
        // the deleter at the end captures them so that they last.
        auto connectivity = l.get<ConnectivityMonitor>();
        auto lifecycle = l.get<AppLifecycle>();
        auto timers = l.get<TimerSource>();
        auto random = l.get<RandomSource>();
        auto clock = l.get<Clock>();
        auto session = l.get<clinical::ClinicalSession>();
        // Both hooks capture the session's shared pointer by value, so the session lives as long
        // as the store holds its hooks.
        QueueClinicalHooks hooks{[session] { session->refreshQuietly(); },
                                 [session](qint64 patient) { session->onPatientInvalidated(patient); }};
        // The socket address is worked out per clinic on demand, but from a copy of the hosts
        // taken here, so a later change to ApiHosts does not reach this store.
        QueueStoreEnvironment env{timers.get(), random.get(), connectivity.get(),
                                  lifecycle.get(),
                                  [hosts = *l.get<ApiHosts>()](qint64 clinic) {
                                      return ApiEndpoints::queueSocket(clinic, hosts);
                                  },
                                  clock.get()};
        // The pointer returned below has a deleter that deletes nothing. Its captures own the
        // store and the services instead, and they are let go when the deleter itself is
        // destroyed.
        auto store = std::make_shared<QueueRepositoryImpl>(
            l.get<QueueRemoteDataSource>(), l.get<ClinicPreferencesService>(), l.get<QueueWebSocketDataSource>(),
            l.get<ApiClient>()->liveChannelAuth(), std::move(hooks), std::move(env));
        // The platform services and the session's time outlive the store with it.
        return std::shared_ptr<QueueRepository>(
            store.get(), [store, connectivity, lifecycle, timers, random, clock](QueueRepository*) {});
    });
    // These share the one repository registered above. The bloc below also asks for patient and
    // reservation use cases that are not in this list, so they must be registered before a bloc is
    // looked up.
    registerUseCases<QueueRepository, WatchQueueUseCase, LoadMoreQueueUseCase, DisconnectQueueUseCase,
                     WatchWaitingCountUseCase, PayQueueEntryUseCase, RefundQueueEntryUseCase, CallQueueEntryUseCase,
                     CompleteQueueEntryUseCase, RemoveQueueEntryUseCase, ReorderQueueEntryUseCase,
                     ArriveQueueEntryUseCase, AssignReservationPatientUseCase>(s);
    // The queue page makes one when it is first shown; a newer page's
    // holder takes the right to disconnect from the older ones.
    auto gate = std::make_shared<QueueDisconnectGate>();
    // The gate is made once, outside the recipe, and shared by the blocs it makes. A gate made
    // inside would be new for each bloc, and an older page could then not lose its right to
    // disconnect.
    s.registerFactory<QueueV2Bloc>([gate](ServiceLocator& l) {
        auto timers = l.get<TimerSource>();
        auto clock = l.get<Clock>();
        auto random = l.get<RandomSource>();
        // The bloc gets timers, clock and random source as references, so their shared pointers go
        // to keeping along with it.
        return keeping(
            new QueueV2Bloc(l.get<WatchQueueUseCase>(), l.get<LoadMoreQueueUseCase>(),
                            gate->next(l.get<QueueRepository>()), l.get<PayQueueEntryUseCase>(),
                            l.get<RefundQueueEntryUseCase>(), l.get<CallQueueEntryUseCase>(),
                            l.get<CompleteQueueEntryUseCase>(), l.get<RemoveQueueEntryUseCase>(),
                            l.get<ReorderQueueEntryUseCase>(), l.get<SearchPatientsUseCase>(),
                            l.get<ArriveQueueEntryUseCase>(), l.get<AssignReservationPatientUseCase>(),
                            l.get<CreateReservationUseCase>(), l.get<CreatePatientUseCase>(), l.get<AnalyticsService>(),
                            *timers, *clock, *random),
            timers, clock, random);
    });
}

} // namespace orv
