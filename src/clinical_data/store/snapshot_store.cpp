/*
 * Writes service replies into the snapshot tables, one db_.write job per call, naming the tables
 * it touches so that the matching watches rerun. Patients and visits are upserted by writePatient
 * and writeVisit, which replace the property rows wholesale; a blueprint is deleted and inserted
 * anew. Blueprint, working-set and current-visit replies also stamp the clinic's sync row through
 * touchSync in the same job, so a stamp and its data are committed together. Those three first
 * clear what the reply may no longer contain, and that step has to come before the inserts.
 */
#include "clinical_data/store/snapshot_store.h"

#include "clinical_data/store/column_codecs.h"
#include "clinical_data/store/property_rows.h"

#include <utility>

namespace orv::clinical {

using db::Connection;

namespace {

// Stamps the clinic's sync row: the given stamps are written (none as
// NULL), the others stay. Column names come from the fixed list below.
struct Stamp {
    const char* column;
    std::optional<QString> value;
};

// Needs at least one stamp, since DO UPDATE SET must be followed by an assignment. A single stamp
// for blueprint_fetched_at builds two columns, two marks and one update, so an existing row keeps
// its other columns. Values are bound, but column names are pasted into the text and must be
// literals.
void touchSync(const Connection& c, qint64 clinicId, std::initializer_list<Stamp> stamps)
{
    QByteArray columns = R"("clinic_id")";
    QByteArray marks = "?";
    QByteArray updates;
    for (const auto& s : stamps) {
        columns += QByteArray(", \"") + s.column + '"';
        marks += ", ?";
        if (!updates.isEmpty())
            updates += ", ";
        updates += QByteArray("\"") + s.column + "\" = excluded.\"" + s.column + '"';
    }
    const QByteArray sql = R"(INSERT INTO "clinic_sync_rows" ()" + columns + ") VALUES (" + marks +
                           R"() ON CONFLICT ("clinic_id") DO UPDATE SET )" + updates;
    auto insert = c.prepare(std::string_view(sql.constData(), std::size_t(sql.size())));
    int index = 1;
    // Bind positions start at 1 and follow the column list: the clinic first, then the stamps.
    insert.bind(index++, clinicId);
    for (const auto& s : stamps)
        insert.bind(index++, s.value);
    insert.run();
}

// Stores the patient as fresh, with stale back to 0. Without a value for inWorkingSet the column
// is left out of the statement, so a known patient keeps its flag and a new one takes the column
// default.
void writePatient(const Connection& c, qint64 clinicId, const QDateTime& fetchedAt, std::optional<bool> inWorkingSet,
                  const PatientSnapshot& patient)
{
    if (inWorkingSet) {
        c.execute(R"(INSERT INTO "patient_rows" ("clinic_id", "patient_id", "stale", "fetched_at", "in_working_set"))"
                  R"( VALUES (?, ?, 0, ?, ?) ON CONFLICT ("clinic_id", "patient_id") DO UPDATE SET)"
                  R"( "stale" = excluded."stale", "fetched_at" = excluded."fetched_at",)"
                  R"( "in_working_set" = excluded."in_working_set")",
                  clinicId, patient.patientId, encodeDateTime(fetchedAt), *inWorkingSet);
    } else {
        c.execute(R"(INSERT INTO "patient_rows" ("clinic_id", "patient_id", "stale", "fetched_at"))"
                  R"( VALUES (?, ?, 0, ?) ON CONFLICT ("clinic_id", "patient_id") DO UPDATE SET)"
                  R"( "stale" = excluded."stale", "fetched_at" = excluded."fetched_at")",
                  clinicId, patient.patientId, encodeDateTime(fetchedAt));
    }
    // Old properties go first, so one that is missing from the new snapshot does not linger.
    c.execute(R"(DELETE FROM "patient_property_rows" WHERE "clinic_id" = ? AND "patient_id" = ?)", clinicId,
              patient.patientId);
    detail::insertProperties(c,
                             R"(INSERT INTO "patient_property_rows" ("clinic_id", "patient_id", "property_key",)"
                             R"( "value", "quality_tier", "recorded_at", "readable") VALUES (?, ?, ?, ?, ?, ?, ?))",
                             clinicId, patient.patientId, patient.properties);
}

// A record without closedAt writes NULL, which the read queries take as an open visit; this holds
// for an update too.
void writeVisit(const Connection& c, qint64 clinicId, const VisitRecord& record)
{
    const auto& visit = record.visit;
    c.execute(R"(INSERT INTO "visit_rows" ("clinic_id", "visit_id", "patient_id", "created_at", "closed_at"))"
              R"( VALUES (?, ?, ?, ?, ?) ON CONFLICT ("clinic_id", "visit_id") DO UPDATE SET)"
              R"( "clinic_id" = excluded."clinic_id", "visit_id" = excluded."visit_id",)"
              R"( "patient_id" = excluded."patient_id", "created_at" = excluded."created_at",)"
              R"( "closed_at" = excluded."closed_at")",
              clinicId, visit.visitId, record.patientId, encodeDateTime(visit.createdAt),
              encodeDateTime(record.closedAt));
    c.execute(R"(DELETE FROM "visit_property_rows" WHERE "clinic_id" = ? AND "visit_id" = ?)", clinicId,
              visit.visitId);
    detail::insertProperties(c,
                             R"(INSERT INTO "visit_property_rows" ("clinic_id", "visit_id", "property_key",)"
                             R"( "value", "quality_tier", "recorded_at", "readable") VALUES (?, ?, ?, ?, ?, ?, ?))",
                             clinicId, visit.visitId, visit.properties);
}

void deleteVisits(const Connection& c, qint64 clinicId, const QList<qint64>& visitIds)
{
    if (visitIds.isEmpty())
        return;
    // The ids travel as one JSON array in one bound parameter, so the statement text is the same
    // for any number of ids.
    const QString ids = detail::idArray(visitIds);
    c.execute(R"(DELETE FROM "visit_property_rows" WHERE "clinic_id" = ?)"
              R"( AND "visit_id" IN (SELECT "value" FROM json_each(?)))",
              clinicId, ids);
    c.execute(R"(DELETE FROM "visit_rows" WHERE "clinic_id" = ? AND "visit_id" IN (SELECT "value" FROM json_each(?)))",
              clinicId, ids);
}

// A large reply is moved into its job and out again there, so it is freed
// on the worker once written. A copy left with the caller (the argument
// lives until the awaited write has finished) would free some twenty
// thousand values on the UI thread and stall its event loop.
template <typename T>
QList<T> takeReply(QList<T>& reply)
{
    return std::exchange(reply, {});
}

const db::TableSet kBlueprintTables{tables::stageRows, tables::componentRows, tables::clinicSyncRows};
const db::TableSet kPatientTables{tables::patientRows, tables::patientPropertyRows, tables::clinicSyncRows};
const db::TableSet kVisitTables{tables::visitRows, tables::visitPropertyRows, tables::clinicSyncRows};

} // namespace

QCoro::Task<> SnapshotStore::saveBlueprint(qint64 clinicId, std::optional<QString> etag, QDateTime fetchedAt,
                                           QList<BlueprintStage> stages)
{
    return db_.write(kBlueprintTables, [=](const Connection& c) {
        c.execute(R"(DELETE FROM "stage_rows" WHERE "clinic_id" = ?)", clinicId);
        c.execute(R"(DELETE FROM "component_rows" WHERE "clinic_id" = ?)", clinicId);
        auto stageInsert = c.prepare(R"(INSERT INTO "stage_rows" ("clinic_id", "stage", "label_en", "label_ar",)"
                                     R"( "position") VALUES (?, ?, ?, ?, ?))");
        auto componentInsert =
            c.prepare(R"(INSERT INTO "component_rows" ("clinic_id", "stage", "component_id", "version",)"
                      R"( "property_key", "collection", "group_id", "position") VALUES (?, ?, ?, ?, ?, ?, ?, ?))");
        // The list index becomes the position that watchBlueprint sorts by; component positions
        // start again at 0 in each stage.
        for (qsizetype i = 0; i < stages.size(); ++i) {
            const auto& stage = stages[i];
            stageInsert.bindAll(clinicId, stage.stage, stage.labelEn, stage.labelAr, qint64(i));
            stageInsert.run();
            // A SQLite statement that has run must be reset before it can be bound again for the
            // next row.
            stageInsert.reset();
            for (qsizetype j = 0; j < stage.components.size(); ++j) {
                const auto& component = stage.components[j];
                componentInsert.bindAll(clinicId, stage.stage, component.componentId, component.version,
                                        component.propertyKey, component.collection, component.groupId, qint64(j));
                componentInsert.run();
                componentInsert.reset();
            }
        }
        // An absent etag overwrites the stored one with NULL, so the etag of an earlier blueprint
        // is not kept beside the new rows.
        touchSync(c, clinicId, {Stamp{"blueprint_etag", etag}, {"blueprint_fetched_at", encodeDateTime(fetchedAt)}});
    });
}

QCoro::Task<> SnapshotStore::markBlueprintFresh(qint64 clinicId, QDateTime fetchedAt)
{
    // Replaces the fetch time and keeps the etag and the blueprint rows. The sync table alone is
    // named, so watchBlueprint does not rerun.
    return db_.write({tables::clinicSyncRows}, [=](const Connection& c) {
        touchSync(c, clinicId, {Stamp{"blueprint_fetched_at", encodeDateTime(fetchedAt)}});
    });
}

QCoro::Task<> SnapshotStore::saveWorkingSet(qint64 clinicId, QDateTime generatedAt, QList<PatientSnapshot> patients)
{
    return db_.write(kPatientTables,
                     [clinicId, generatedAt, patients = std::move(patients)](const Connection& c) mutable {
        const QList<PatientSnapshot> reply = takeReply(patients);
        // Must run before the loop, which sets the flag again and clears stale for each patient in
        // the reply. If the set was 1, 2, 3 and the reply holds 2, 3, 4, patient 1 stays cached
        // but stale and outside the set, 2 and 3 are back in it, and 4 is added.
        c.execute(R"(UPDATE "patient_rows" SET "in_working_set" = 0, "stale" = 1)"
                  R"( WHERE "clinic_id" = ? AND "in_working_set" = 1)",
                  clinicId);
        for (const auto& patient : reply)
            writePatient(c, clinicId, generatedAt, true, patient);
        touchSync(c, clinicId, {Stamp{"working_set_generated_at", encodeDateTime(generatedAt)}});
    });
}

QCoro::Task<> SnapshotStore::saveCurrentVisits(qint64 clinicId, QList<qint64> workingSetPatientIds,
                                               QDateTime generatedAt, QList<VisitRecord> visits)
{
    return db_.write(kVisitTables, [clinicId, workingSetPatientIds, generatedAt,
                                    visits = std::move(visits)](const Connection& c) mutable {
        const QList<VisitRecord> reply = takeReply(visits);
        // For the listed patients the reply replaces the open visits, while closed visits stay. If
        // patient 5 has open visit 30 and closed visit 21 and the reply brings 31, then 30 goes,
        // 21 stays and 31 is written. With no patients listed nothing is deleted.
        if (!workingSetPatientIds.isEmpty()) {
            QList<qint64> open;
            auto q = c.query(R"(SELECT "visit_id" FROM "visit_rows" WHERE "clinic_id" = ? AND "closed_at" IS NULL)"
                             R"( AND "patient_id" IN (SELECT "value" FROM json_each(?)))",
                             clinicId, detail::idArray(workingSetPatientIds));
            // The ids are collected to the end before deleteVisits runs, so the query is not
            // reading visit_rows while rows are deleted from it.
            while (q.step())
                open.push_back(q.int64(0));
            deleteVisits(c, clinicId, open);
        }
        for (const auto& record : reply)
            writeVisit(c, clinicId, record);
        touchSync(c, clinicId, {Stamp{"current_visits_generated_at", encodeDateTime(generatedAt)}});
    });
}

QCoro::Task<> SnapshotStore::savePatient(qint64 clinicId, QDateTime fetchedAt, PatientSnapshot patient)
{
    // Passing no working-set value leaves an existing patient's membership alone; no sync stamp is
    // written.
    return db_.write({tables::patientRows, tables::patientPropertyRows}, [=](const Connection& c) {
        writePatient(c, clinicId, fetchedAt, std::nullopt, patient);
    });
}

QCoro::Task<> SnapshotStore::saveVisitHistory(qint64 clinicId, QList<VisitRecord> visits)
{
    return db_.write({tables::visitRows, tables::visitPropertyRows},
                     [clinicId, visits = std::move(visits)](const Connection& c) mutable {
        // Adds or updates visits and removes none. The list returned by takeReply lives until the
        // loop ends and is then freed inside the job.
        for (const auto& record : takeReply(visits))
            writeVisit(c, clinicId, record);
    });
}

QCoro::Task<> SnapshotStore::markPatientStale(qint64 clinicId, qint64 patientId)
{
    // The stored properties stay readable; the next writePatient for this patient sets stale back
    // to 0. A patient that is not stored matches no row, and nothing is created.
    return db_.write({tables::patientRows}, [=](const Connection& c) {
        c.execute(R"(UPDATE "patient_rows" SET "stale" = 1 WHERE "clinic_id" = ? AND "patient_id" = ?)", clinicId,
                  patientId);
    });
}

} // namespace orv::clinical
