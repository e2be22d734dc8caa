#pragma once
#include "core/clinical/sync/clinical_dtos.h"
#include "core/clinical/sync/clinical_http.h"
#include "core/clinical/sync/coalescer.h"
#include "core/time/clock.h"

namespace orv::clinical {

class SnapshotStore;

// Pulls the service's clinical state of a clinic into the snapshot store.
// A failing step writes nothing and its error reaches every caller.
class ClinicalSync {
public:
    ClinicalSync(ClinicalHttp& http, SnapshotStore& store, const Clock& clock)
        : http_(http), store_(store), clock_(clock) {}

    // Blueprint, working set, current visits, each after the other;
    // coalesced per clinic.
    QCoro::Task<> refreshClinic(qint64 clinicId);
    QCoro::Task<> refreshBlueprint(qint64 clinicId);
    QCoro::Task<> refreshWorkingSet(qint64 clinicId);
    QCoro::Task<> refreshCurrentVisits(qint64 clinicId);
    // The patient, then its first history page; coalesced per patient.
    QCoro::Task<> refreshPatient(qint64 clinicId, qint64 patientId);
    QCoro::Task<VisitHistoryPage> refreshVisitHistory(qint64 clinicId, qint64 patientId);
    // refreshPatient when the patient has no cached row or a stale one.
    QCoro::Task<> ensurePatientFresh(qint64 clinicId, qint64 patientId);
    // No clinic or patient refresh is running; the sync lives as long as the
    // process, so only a holder that tears it down early needs to wait for this.
    bool idle() const { return inFlight_.empty(); }

private:
    QCoro::Task<> runClinic(qint64 clinicId);
    QCoro::Task<> runPatient(qint64 clinicId, qint64 patientId);

    ClinicalHttp& http_;
    SnapshotStore& store_;
    const Clock& clock_;
    Coalescer inFlight_;
};

} // namespace orv::clinical
