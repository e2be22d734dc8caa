// The clinical data engine: two lazily opened databases, their stores, sync,
// upload drain, the facade and the session bridge, all single instances; and
// the entry points that reach it on each use.
#include "app/injection.h"
#include "app/session_pages.h"

#include "clinical_data/outbox/outbox_database.h"
#include "clinical_data/outbox/outbox_store.h"
#include "clinical_data/store/snapshot_database.h"
#include "clinical_data/store/snapshot_store.h"
#include "core/auth/api_client.h"
#include "core/clinical/access/clinical_access.h"
#include "core/clinical/drain/outbox_drain.h"
#include "core/clinical/live/live_clinical_data.h"
#include "core/clinical/session/app_clinical_http.h"
#include "core/clinical/session/clinical_session.h"
#include "core/clinical/sync/clinical_sync.h"
#include "core/di/registration.h"
#include "core/platform/platform_info.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

namespace orv {

// Each factory passes its dependencies to the constructor by reference and hands the same shared
// pointers to keeping along with the new object. A dependency added to a constructor call belongs
// in both places.
void registerClinicalServices(ServiceLocator& s)
{
    using namespace clinical;
    s.registerLazySingleton<SnapshotDatabase>([](ServiceLocator& l) {
        return std::shared_ptr<SnapshotDatabase>(openClinicalSnapshot(*l.get<PlatformInfo>()));
    });
    // The snapshot and the outbox open independently: ClinicalSync asks only for the snapshot
    // store and OutboxDrain only for the outbox store, while LiveClinicalData asks for both and so
    // opens both on its first lookup.
    s.registerLazySingleton<OutboxDatabase>([](ServiceLocator& l) {
        return std::shared_ptr<OutboxDatabase>(openClinicalOutbox(*l.get<PlatformInfo>()));
    });
    s.registerLazySingleton<SnapshotStore>([](ServiceLocator& l) {
        auto db = l.get<SnapshotDatabase>();
        return keeping(new SnapshotStore(*db), db);
    });
    s.registerLazySingleton<OutboxStore>([](ServiceLocator& l) {
        auto db = l.get<OutboxDatabase>();
        return keeping(new OutboxStore(*db), db);
    });
    s.registerLazySingleton<ClinicalHttp>([](ServiceLocator& l) {
        auto api = l.get<ApiClient>();
        // The HTTP object is obtained from the ApiClient, so it is the client that is kept. The
        // explicit ClinicalHttp argument gives the result the interface type it is registered
        // under.
        return keeping<ClinicalHttp>(new AppClinicalHttp(api->http()), api);
    });
    s.registerLazySingleton<ClinicalSync>([](ServiceLocator& l) {
        auto http = l.get<ClinicalHttp>();
        auto store = l.get<SnapshotStore>();
        const auto env = l.get<SessionEnvironment>();
        return keeping(new ClinicalSync(*http, *store, *env->clock), http, store, env);
    });
    s.registerLazySingleton<OutboxDrain>([](ServiceLocator& l) {
        auto http = l.get<ClinicalHttp>();
        auto store = l.get<OutboxStore>();
        const auto env = l.get<SessionEnvironment>();
        return keeping(new OutboxDrain(*http, *store, *env->timers, *env->clock), http, store, env);
    });
    s.registerLazySingleton<LiveClinicalData>([](ServiceLocator& l) {
        auto snapshot = l.get<SnapshotStore>();
        auto sync = l.get<ClinicalSync>();
        auto outbox = l.get<OutboxStore>();
        auto drain = l.get<OutboxDrain>();
        const auto env = l.get<SessionEnvironment>();
        return keeping(new LiveClinicalData(*snapshot, *sync, *outbox, *drain, *env->clock, *env->random), snapshot,
                       sync, outbox, drain, env);
    });
    // Callers that know only the ClinicalData interface reach the same engine that ClinicalSession
    // works on, rather than a second one with its own state.
    s.registerAlias<ClinicalData, LiveClinicalData>();
    s.registerLazySingleton<ClinicalSession>([](ServiceLocator& l) {
        auto data = l.get<LiveClinicalData>();
        auto prefs = l.get<ClinicPreferencesService>();
        auto status = l.get<AuthStatusNotifier>();
        return keeping(new ClinicalSession(*data, *prefs, *status), data, prefs, status);
    });
}

// Looks up SessionEnvironment at once, so it must already be registered, while the session, data
// and preferences are looked up inside the callbacks. These hold the container by reference, so it
// must outlive the installed access.
void connectClinicalEntryPoints(ServiceLocator& s)
{
    const auto env = s.get<SessionEnvironment>();
    installClinicalAccess({
        [&s]() -> std::optional<ClinicalEngine> {
            // Checked on every call, so the answer follows what the container holds at that
            // moment. If either service is absent the caller gets nullopt instead of a half-filled
            // engine.
            if (!s.isRegistered<clinical::ClinicalSession>() || !s.isRegistered<clinical::ClinicalData>())
                return std::nullopt;
            auto session = s.get<clinical::ClinicalSession>();
            // The address of the active clinic points into the session, so the session's shared
            // pointer travels with it and keeps it valid for as long as the engine is held.
            return ClinicalEngine{s.get<clinical::ClinicalData>(),
                                  {session, &session->activeClinic()}};
        },
        env->clock,
        env->timers,
        [&s]() -> std::shared_ptr<ClinicPreferencesService> {
            // Gives null when no preferences service is registered, so callers have to allow for
            // that.
            return s.isRegistered<ClinicPreferencesService>() ? s.get<ClinicPreferencesService>() : nullptr;
        },
    });
}

} // namespace orv
