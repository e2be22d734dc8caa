#pragma once
#include "clinical_data/components/snapshot.h"
#include "clinical_data/store/blueprint.h"
#include "clinical_data/store/snapshot_database.h"

#include "core/async/stream.h"

#include <QCoroTask>

#include <utility>
#include <vector>

namespace orv::clinical {

// One visit as sync hands it over for storage; current-visit replies carry
// no closing time.
struct VisitRecord {
    qint64 patientId = 0;
    VisitSnapshot visit;
    std::optional<QDateTime> closedAt;
};

// A clinic's stored sync stamps; all absent before its first sync.
struct ClinicCacheState {
    std::optional<QString> blueprintEtag;
    std::optional<QDateTime> blueprintFetchedAt;
    std::optional<QDateTime> workingSetGeneratedAt;
    std::optional<QDateTime> currentVisitsGeneratedAt;
    friend bool operator==(const ClinicCacheState&, const ClinicCacheState&) = default;
};

struct PatientCacheStatus {
    bool stale = false;
};

// Maps that keep an order: patient id to its newest open visit (newest
// first), and patient id to its cached properties.
using OpenVisitMap = std::vector<std::pair<qint64, VisitSnapshot>>;
using PatientMap = std::vector<std::pair<qint64, PatientSnapshot>>;

// The only reader and writer of the snapshot database. Each service reply
// is stored in one transaction, keyed by clinic; errors reach the caller.
class SnapshotStore {
public:
    explicit SnapshotStore(SnapshotDatabase& database) : db_(database.db()) {}

    // Writes.
    QCoro::Task<> saveBlueprint(qint64 clinicId, std::optional<QString> etag, QDateTime fetchedAt,
                                QList<BlueprintStage> stages);
    QCoro::Task<> markBlueprintFresh(qint64 clinicId, QDateTime fetchedAt);
    QCoro::Task<> saveWorkingSet(qint64 clinicId, QDateTime generatedAt, QList<PatientSnapshot> patients);
    QCoro::Task<> saveCurrentVisits(qint64 clinicId, QList<qint64> workingSetPatientIds, QDateTime generatedAt,
                                    QList<VisitRecord> visits);
    QCoro::Task<> savePatient(qint64 clinicId, QDateTime fetchedAt, PatientSnapshot patient);
    QCoro::Task<> saveVisitHistory(qint64 clinicId, QList<VisitRecord> visits);
    QCoro::Task<> markPatientStale(qint64 clinicId, qint64 patientId);

    // One-shot reads.
    QCoro::Task<QList<qint64>> workingSetPatientIds(qint64 clinicId);
    QCoro::Task<ClinicCacheState> cacheState(qint64 clinicId);
    QCoro::Task<std::optional<PatientCacheStatus>> patientStatus(qint64 clinicId, qint64 patientId);

    // Watches: the current result first, then after every committed write
    // to the tables they read.
    Stream<QList<BlueprintStage>> watchBlueprint(qint64 clinicId) const;
    Stream<std::optional<PatientSnapshot>> watchPatient(qint64 clinicId, qint64 patientId) const;
    Stream<std::optional<VisitSnapshot>> watchCurrentVisit(qint64 clinicId, qint64 patientId) const;
    Stream<OpenVisitMap> watchOpenVisits(qint64 clinicId) const;
    Stream<PatientMap> watchAllPatients(qint64 clinicId) const;
    Stream<QList<BlueprintComponent>> watchAllComponents() const;

private:
    db::Database& db_;
};

} // namespace orv::clinical
