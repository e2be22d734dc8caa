// The clinical data engine: two lazily opened databases, their stores, sync,
// upload drain, the facade and the session bridge, all single instances.
#include "app/injection.h"

#include "clinical_data/outbox/outbox_database.h"
#include "clinical_data/outbox/outbox_store.h"
#include "clinical_data/store/snapshot_database.h"
#include "clinical_data/store/snapshot_store.h"
#include "core/auth/api_client.h"
#include "core/clinical/drain/outbox_drain.h"
#include "core/clinical/live/live_clinical_data.h"
#include "core/clinical/session/app_clinical_http.h"
#include "core/clinical/session/clinical_session.h"
#include "core/clinical/sync/clinical_sync.h"
#include "core/platform/platform_info.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

void registerClinicalServices(ServiceLocator& s)
{
    using namespace clinical;
    s.registerLazySingleton<SnapshotDatabase>([](ServiceLocator& l) {
        return std::shared_ptr<SnapshotDatabase>(openClinicalSnapshot(*l.get<PlatformInfo>()));
    });
    s.registerLazySingleton<OutboxDatabase>([](ServiceLocator& l) {
        return std::shared_ptr<OutboxDatabase>(openClinicalOutbox(*l.get<PlatformInfo>()));
    });
    // Dependencies are captured so that references handed to constructors
    // outlive the objects holding them.
    s.registerLazySingleton<SnapshotStore>([](ServiceLocator& l) {
        auto db = l.get<SnapshotDatabase>();
        return std::shared_ptr<SnapshotStore>(new SnapshotStore(*db), [db](SnapshotStore* p) { delete p; });
    });
    s.registerLazySingleton<OutboxStore>([](ServiceLocator& l) {
        auto db = l.get<OutboxDatabase>();
        return std::shared_ptr<OutboxStore>(new OutboxStore(*db), [db](OutboxStore* p) { delete p; });
    });
    s.registerLazySingleton<ClinicalHttp>([](ServiceLocator& l) {
        auto api = l.get<ApiClient>();
        return std::shared_ptr<ClinicalHttp>(new AppClinicalHttp(api->http()), [api](ClinicalHttp* p) { delete p; });
    });
    s.registerLazySingleton<ClinicalSync>([](ServiceLocator& l) {
        auto http = l.get<ClinicalHttp>();
        auto store = l.get<SnapshotStore>();
        return std::shared_ptr<ClinicalSync>(new ClinicalSync(*http, *store), [http, store](ClinicalSync* p) { delete p; });
    });
    s.registerLazySingleton<OutboxDrain>([](ServiceLocator& l) {
        auto http = l.get<ClinicalHttp>();
        auto store = l.get<OutboxStore>();
        return std::shared_ptr<OutboxDrain>(new OutboxDrain(*http, *store), [http, store](OutboxDrain* p) { delete p; });
    });
    s.registerLazySingleton<LiveClinicalData>([](ServiceLocator& l) {
        auto snapshot = l.get<SnapshotStore>();
        auto sync = l.get<ClinicalSync>();
        auto outboxDb = l.get<OutboxDatabase>();
        auto outbox = l.get<OutboxStore>();
        auto drain = l.get<OutboxDrain>();
        return std::shared_ptr<LiveClinicalData>(new LiveClinicalData(*snapshot, *sync, *outboxDb, *outbox, *drain),
                                                 [=](LiveClinicalData* p) { delete p; });
    });
    s.registerAlias<ClinicalData, LiveClinicalData>();
    s.registerLazySingleton<ClinicalSession>([](ServiceLocator& l) {
        auto data = l.get<LiveClinicalData>();
        auto prefs = l.get<ClinicPreferencesService>();
        auto status = l.get<AuthStatusNotifier>();
        return std::shared_ptr<ClinicalSession>(new ClinicalSession(*data, *prefs, *status),
                                                [=](ClinicalSession* p) { delete p; });
    });
}

} // namespace orv
