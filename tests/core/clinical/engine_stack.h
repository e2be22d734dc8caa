#pragma once
#include "clinical_data/outbox/outbox_store.h"
#include "clinical_data/store/snapshot_store.h"
#include "core/clinical/drain/outbox_drain.h"
#include "core/clinical/live/live_clinical_data.h"
#include "core/clinical/sync/clinical_sync.h"

namespace orv::clinical::test {

// The whole engine over its two files and one HTTP port, built as the
// container builds it; destroying it drops every piece of in-memory state.
struct EngineStack {
    EngineStack(const PlatformInfo& platform, ClinicalHttp& http, TimerSource& timers, const Clock& clock,
                RandomSource& random = SecureRandom::instance())
        : snapshotDb(openClinicalSnapshot(platform)), outboxDb(openClinicalOutbox(platform)), snapshot(*snapshotDb),
          outbox(*outboxDb), sync(http, snapshot, clock), drain(http, outbox, timers, clock),
          data(snapshot, sync, outbox, drain, clock, random)
    {
    }

    std::unique_ptr<SnapshotDatabase> snapshotDb;
    std::unique_ptr<OutboxDatabase> outboxDb;
    SnapshotStore snapshot;
    OutboxStore outbox;
    ClinicalSync sync;
    OutboxDrain drain;
    LiveClinicalData data;
};

} // namespace orv::clinical::test
