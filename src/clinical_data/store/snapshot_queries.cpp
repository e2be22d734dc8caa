/*
 * Answers the store's reads, either once through db_.read or repeatedly through db_.watch, which
 * reruns its query after writes to the tables it names. A parent and its properties come from one
 * LEFT JOIN, so a visit or patient arrives as several rows, one per property, and groupVisits or
 * groupPatients folds these into one snapshot each. Grouping keeps first appearance, so the SQL
 * sort order decides the order of the result. The column order in the shared SELECT heads must
 * match the indexes the group functions read.
 */
#include "clinical_data/store/column_codecs.h"
#include "clinical_data/store/property_rows.h"
#include "clinical_data/store/snapshot_store.h"

#include <QHash>

namespace orv::clinical {

using db::Connection;

namespace {

// visit_id, created_at, patient_id, then the property columns from 3.
constexpr const char* kOpenVisitColumns =
    R"(SELECT v."visit_id", v."created_at", v."patient_id", vp."property_key", vp."value", vp."quality_tier",)"
    R"( vp."recorded_at", vp."readable" FROM "visit_rows" v LEFT OUTER JOIN "visit_property_rows" vp)"
    R"( ON vp."clinic_id" = v."clinic_id" AND vp."visit_id" = v."visit_id")";

// Keeps the patient id beside the visit, because watchOpenVisits needs it to pick one visit per
// patient.
struct OpenVisit {
    qint64 patientId;
    VisitSnapshot visit;
};

// The open visits of the rows in first-appearance order, each with its own
// properties.
std::vector<OpenVisit> groupVisits(db::Statement& q)
{
    std::vector<OpenVisit> visits;
    // Maps a visit id to its position in visits; positions stay right when push_back moves the
    // elements, where pointers would not. Rows of one visit need not be adjacent, as two visits
    // with equal creation times can interleave by property rowid. Rows (7, a), (9, b), (7, c) give
    // visit 7 with a and c, then visit 9 with b.
    QHash<qint64, std::size_t> index;
    while (q.step()) {
        const qint64 visitId = q.int64(0);
        auto it = index.constFind(visitId);
        if (it == index.cend()) {
            it = index.insert(visitId, visits.size());
            visits.push_back({q.int64(2), VisitSnapshot{visitId, decodeDateTime(q.text(1)), {}}});
        }
        // The outer join gives a visit without properties one row whose property columns are NULL;
        // it must yield an empty list, not a blank property.
        if (!q.isNull(3))
            visits[*it].visit.properties.push_back(detail::readProperty(q, 3));
    }
    return visits;
}

constexpr const char* kPatientColumns =
    R"(SELECT p."patient_id", pp."property_key", pp."value", pp."quality_tier", pp."recorded_at", pp."readable")"
    R"( FROM "patient_rows" p LEFT OUTER JOIN "patient_property_rows" pp)"
    R"( ON pp."clinic_id" = p."clinic_id" AND pp."patient_id" = p."patient_id")";

// Works like groupVisits, but with the patient id in column 0 and the property columns from 1.
PatientMap groupPatients(db::Statement& q)
{
    PatientMap patients;
    QHash<qint64, std::size_t> index;
    while (q.step()) {
        const qint64 patientId = q.int64(0);
        auto it = index.constFind(patientId);
        if (it == index.cend()) {
            it = index.insert(patientId, patients.size());
            patients.push_back({patientId, PatientSnapshot{patientId, {}}});
        }
        if (!q.isNull(1))
            patients[*it].second.properties.push_back(detail::readProperty(q, 1));
    }
    return patients;
}

// Nothing is put between the two parts, so each tail has to start with its own space.
std::string sql(const char* head, const char* tail) { return std::string(head) + tail; }

} // namespace

QCoro::Task<QList<qint64>> SnapshotStore::workingSetPatientIds(qint64 clinicId)
{
    return db_.read([clinicId](const Connection& c) {
        QList<qint64> ids;
        auto q = c.query(R"(SELECT "patient_id" FROM "patient_rows" WHERE "clinic_id" = ? AND "in_working_set" = 1)"
                         R"( ORDER BY "patient_id" ASC)",
                         clinicId);
        while (q.step())
            ids.push_back(q.int64(0));
        return ids;
    });
}

QCoro::Task<ClinicCacheState> SnapshotStore::cacheState(qint64 clinicId)
{
    return db_.read([clinicId](const Connection& c) {
        auto q = c.query(R"(SELECT "blueprint_etag", "blueprint_fetched_at", "working_set_generated_at",)"
                         R"( "current_visits_generated_at" FROM "clinic_sync_rows" WHERE "clinic_id" = ?)",
                         clinicId);
        if (!q.step())
            return ClinicCacheState{};
        return ClinicCacheState{q.optText(0), decodeDateTime(q.optText(1)), decodeDateTime(q.optText(2)),
                                decodeDateTime(q.optText(3))};
    });
}

QCoro::Task<std::optional<PatientCacheStatus>> SnapshotStore::patientStatus(qint64 clinicId, qint64 patientId)
{
    return db_.read([=](const Connection& c) -> std::optional<PatientCacheStatus> {
        auto q = c.query(R"(SELECT "stale" FROM "patient_rows" WHERE "clinic_id" = ? AND "patient_id" = ?)",
                         clinicId, patientId);
        // No row means the patient is not cached at all, which callers can tell from a cached
        // patient that is not stale.
        if (!q.step())
            return std::nullopt;
        return PatientCacheStatus{q.boolean(0)};
    });
}

Stream<QList<BlueprintStage>> SnapshotStore::watchBlueprint(qint64 clinicId) const
{
    // Both joined tables are named, as a write to a table missing here would not rerun the query.
    // The two position columns bring back the order in which saveBlueprint received the stages and
    // their components.
    return db_.watch({tables::stageRows, tables::componentRows}, [clinicId](const Connection& c) {
        auto q = c.query(R"(SELECT s."stage", s."label_en", s."label_ar", c."component_id", c."version",)"
                         R"( c."property_key", c."collection", c."group_id" FROM "stage_rows" s)"
                         R"( LEFT OUTER JOIN "component_rows" c ON c."clinic_id" = s."clinic_id" AND c."stage" = s."stage")"
                         R"( WHERE s."clinic_id" = ? ORDER BY s."position" ASC, c."position" ASC)",
                         clinicId);
        QList<BlueprintStage> stages;
        QHash<QString, qsizetype> index;
        while (q.step()) {
            const QString key = q.text(0);
            auto it = index.constFind(key);
            if (it == index.cend()) {
                it = index.insert(key, stages.size());
                stages.push_back(BlueprintStage{key, q.text(1), q.text(2), {}});
            }
            if (!q.isNull(3))
                stages[*it].components.push_back(
                    BlueprintComponent{q.text(3), int(q.int64(4)), q.text(5), q.text(6), q.optText(7)});
        }
        return stages;
    });
}

Stream<std::optional<PatientSnapshot>> SnapshotStore::watchPatient(qint64 clinicId, qint64 patientId) const
{
    return db_.watch({tables::patientRows, tables::patientPropertyRows},
                     [=](const Connection& c) -> std::optional<PatientSnapshot> {
                         const auto text = sql(kPatientColumns, R"( WHERE p."clinic_id" = ? AND p."patient_id" = ?)"
                                                                R"( ORDER BY pp.rowid)");
                         auto q = c.query(text, clinicId, patientId);
                         auto patients = groupPatients(q);
                         // Empty only if patient_rows has no such patient; one without properties
                         // comes back with an empty list.
                         if (patients.empty())
                             return std::nullopt;
                         return std::move(patients.front().second);
                     });
}

Stream<std::optional<VisitSnapshot>> SnapshotStore::watchCurrentVisit(qint64 clinicId, qint64 patientId) const
{
    return db_.watch({tables::visitRows, tables::visitPropertyRows},
                     [=](const Connection& c) -> std::optional<VisitSnapshot> {
                         // Sorting by julianday compares points in time rather than the stored
                         // text. All open visits of the patient are read and the front one, the
                         // newest, is kept; a LIMIT 1 would lose properties, because each property
                         // is its own row.
                         const auto text = sql(kOpenVisitColumns,
                                               R"( WHERE v."clinic_id" = ? AND v."patient_id" = ? AND v."closed_at" IS NULL)"
                                               R"( ORDER BY julianday(v."created_at") DESC, vp.rowid)");
                         auto q = c.query(text, clinicId, patientId);
                         auto visits = groupVisits(q);
                         if (visits.empty())
                             return std::nullopt;
                         return std::move(visits.front().visit);
                     });
}

Stream<OpenVisitMap> SnapshotStore::watchOpenVisits(qint64 clinicId) const
{
    return db_.watch({tables::visitRows, tables::visitPropertyRows}, [clinicId](const Connection& c) {
        const auto text = sql(kOpenVisitColumns, R"( WHERE v."clinic_id" = ? AND v."closed_at" IS NULL)"
                                                 R"( ORDER BY julianday(v."created_at") DESC, vp.rowid)");
        auto q = c.query(text, clinicId);
        OpenVisitMap newest;
        QSet<qint64> seen;
        // Visits come newest first, so the first one met for a patient is the one to keep. With
        // visit 31 of patient 5, visit 30 of patient 8 and visit 29 of patient 5, in that order,
        // the result holds 31 and 30.
        for (auto& v : groupVisits(q)) {
            if (seen.contains(v.patientId))
                continue;
            seen.insert(v.patientId);
            newest.push_back({v.patientId, std::move(v.visit)});
        }
        return newest;
    });
}

Stream<PatientMap> SnapshotStore::watchAllPatients(qint64 clinicId) const
{
    return db_.watch({tables::patientRows, tables::patientPropertyRows}, [clinicId](const Connection& c) {
        // An update on conflict keeps a row's rowid, so a refreshed patient holds its place in the
        // list. Patients outside the working set are included.
        const auto text = sql(kPatientColumns, R"( WHERE p."clinic_id" = ? ORDER BY p.rowid, pp.rowid)");
        auto q = c.query(text, clinicId);
        return groupPatients(q);
    });
}

Stream<QList<BlueprintComponent>> SnapshotStore::watchAllComponents() const
{
    // Covers all clinics, with no ORDER BY: a component stored for two clinics appears twice, and
    // the order must not be relied on.
    return db_.watch({tables::componentRows}, [](const Connection& c) {
        auto q = c.query(R"(SELECT "component_id", "version", "property_key", "collection", "group_id")"
                         R"( FROM "component_rows")");
        QList<BlueprintComponent> components;
        while (q.step())
            components.push_back(BlueprintComponent{q.text(0), int(q.int64(1)), q.text(2), q.text(3), q.optText(4)});
        return components;
    });
}

} // namespace orv::clinical
