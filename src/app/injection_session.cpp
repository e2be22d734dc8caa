// The session's process-wide pieces: its environment (address, time,
// randomness) and the REST client every feature's data layer calls.
#include "app/injection.h"
#include "app/session_pages.h"

#include "core/analytics/analytics_service.h"
#include "core/attachments/cached_image_loader.h"
#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/auth/session_exit.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

void registerSessionServices(ServiceLocator& s)
{
    s.registerLazySingleton<SessionEnvironment>([](ServiceLocator&) {
        return std::make_shared<SessionEnvironment>(SessionEnvironment{ApiClient::defaultOptions()});
    });
    // Features take the session's timer source, clock and randomness from the
    // container, so a test that registers its own environment runs them in its time.
    s.registerFactory<TimerSource>([](ServiceLocator& l) {
        auto env = l.get<SessionEnvironment>();
        return std::shared_ptr<TimerSource>(env, env->timers);
    });
    s.registerFactory<Clock>([](ServiceLocator& l) {
        auto env = l.get<SessionEnvironment>();
        return std::shared_ptr<Clock>(env, env->clock);
    });
    s.registerFactory<RandomSource>([](ServiceLocator& l) {
        auto env = l.get<SessionEnvironment>();
        return std::shared_ptr<RandomSource>(env, env->random);
    });
    // Every live channel connects to the session's WebSocket host.
    s.registerFactory<ApiHosts>([](ServiceLocator& l) {
        auto env = l.get<SessionEnvironment>();
        return std::shared_ptr<ApiHosts>(env, &env->hosts);
    });
    // Every way out of a session: the user's sign-out and each forced one.
    s.registerLazySingleton<SessionExit>([](ServiceLocator& l) {
        auto tokens = l.get<AuthLocalDataSource>();
        auto prefs = l.get<ClinicPreferencesService>();
        auto status = l.get<AuthStatusNotifier>();
        auto exit = std::make_shared<SessionExit>(*tokens, *prefs, *status);
        // The next user's events must not go out under this user's id.
        exit->alsoClear([analytics = l.get<AnalyticsService>()] { analytics->reset(); });
        // Pictures of attachments and outside doctors' replies fetched in
        // the session leave memory and disk.
        exit->alsoClear([images = l.get<CachedImageLoader>()] { images->clear(); });
        return std::shared_ptr<SessionExit>(exit.get(), [exit, tokens, prefs, status](SessionExit*) {});
    });
    s.registerLazySingleton<ApiClient>([](ServiceLocator& l) {
        // The client keeps references: the container holds them for good.
        const auto env = l.get<SessionEnvironment>();
        return std::make_shared<ApiClient>(*l.get<SessionExit>(), env->api, *env->timers, *env->clock);
    });
}

} // namespace orv
