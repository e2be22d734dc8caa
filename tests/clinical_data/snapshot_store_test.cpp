/*
 * Covers the local copy of server data: blueprints, patients, visits and the times they were
 * fetched, kept separately for each clinic. Tests save replies through SnapshotStore and check
 * what watches deliver, what one-off reads return and, for the patient flags, what the table
 * itself holds. Values of a watch are read after settle(). The main rules are that a reply is
 * stored whole or not at all, that patients leaving the working set are kept, and that a current
 * visits reply clears open visits only for the patients it lists.
 */
#include "core/db/sqlite_error.h"
#include "store_fixture.h"

using namespace orv;
using namespace orv::clinical;
using namespace orv::clinical::test;

namespace {

const QDateTime t0(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC);

PropertyValue snapshotStoreProp(const char* key, std::optional<Json> value)
{
    return PropertyValue{QString::fromLatin1(key), std::move(value), QStringLiteral("measured"), t0, true};
}

// The group is left empty; a test that needs one sets it afterwards.
BlueprintComponent component(const char* id, const char* key)
{
    return BlueprintComponent{QString::fromLatin1(id), 1, QString::fromLatin1(key), QStringLiteral("vitals"), std::nullopt};
}

// minutes counts from t0 and decides which visit is newest. Without a closing time the visit is
// open.
VisitRecord visit(qint64 patient, qint64 id, int minutes, std::optional<QDateTime> closed = {},
                  QList<PropertyValue> props = {})
{
    return VisitRecord{patient, VisitSnapshot{id, t0.addSecs(minutes * 60), std::move(props)}, closed};
}

// Returns visit ids, not the patient ids the map is keyed by, in the order the map is iterated,
// which the tests expect to be newest visit first.
QList<qint64> keysOf(const OpenVisitMap& map)
{
    QList<qint64> out;
    for (const auto& [patient, v] : map)
        out << v.visitId;
    return out;
}

class SnapshotStoreTest : public StoreFixture {
protected:
    std::unique_ptr<SnapshotDatabase> database = openClinicalSnapshot(platform);
    SnapshotStore store{*database};

    // (in_working_set, stale) of a patient row, or none.
    std::optional<std::pair<bool, bool>> flags(qint64 clinic, qint64 patient)
    {
        // Reads the row directly, so the flags are checked without going through the store's own
        // queries. No row gives nullopt, which differs from both flags being false.
        return awaitOrThrow(database->db().read([=](db::Connection& c) -> std::optional<std::pair<bool, bool>> {
            auto q = c.query(R"(SELECT "in_working_set", "stale" FROM "patient_rows" WHERE "clinic_id" = ? AND "patient_id" = ?)",
                             clinic, patient);
            if (!q.step())
                return std::nullopt;
            return std::pair(q.boolean(0), q.boolean(1));
        }));
    }
    std::optional<PatientSnapshot> patient(qint64 clinic, qint64 id)
    {
        // Opens a new watch each time and takes its first value, which is the state at the moment
        // of the call.
        auto r = record(store.watchPatient(clinic, id));
        settle(database->db());
        return r->values.at(0);
    }
};

} // namespace

TEST_F(SnapshotStoreTest, BlueprintIsStoredWholeInPositionOrderAndWatchersSeeOnlyCompleteReplies)
{
    auto watch = record(store.watchBlueprint(1));
    settle(database->db());
    ASSERT_EQ(watch->values.size(), 1u);
    EXPECT_TRUE(watch->values[0].isEmpty());

    QList<BlueprintStage> stages{
        {QStringLiteral("examination"), QStringLiteral("Examination"), QStringLiteral("الفحص"),
         {component("weight_v1", "weight"), component("height_v1", "height")}},
        {QStringLiteral("check_in"), QStringLiteral("Check-in"), QStringLiteral("الاستقبال"), {}},
    };
    stages[0].components[1].groupId = QStringLiteral("anthropometry");
    awaitOrThrow(store.saveBlueprint(1, QStringLiteral("\"v1\""), t0, stages));
    settle(database->db());
    // Two values in total, the empty one and the complete one. Stages and components are separate
    // tables, so a save outside one transaction could have shown a stage without its components.
    ASSERT_EQ(watch->values.size(), 2u);
    const auto& got = watch->values[1];
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].stage, QStringLiteral("examination"));
    EXPECT_EQ(got[0].components.size(), 2);
    EXPECT_EQ(got[0].components[1].componentId, QStringLiteral("height_v1"));
    EXPECT_EQ(got[0].components[1].groupId, QStringLiteral("anthropometry"));
    EXPECT_EQ(got[1].labelAr, QStringLiteral("الاستقبال"));
    // A stage without components is still returned, so reading must not depend on a matching
    // component row.
    EXPECT_TRUE(got[1].components.isEmpty());
    EXPECT_EQ(awaitOrThrow(store.cacheState(1)).blueprintEtag, QStringLiteral("\"v1\""));

    // Moves only the fetch time; the tag and the stored stages stay as they are.
    awaitOrThrow(store.markBlueprintFresh(1, t0.addSecs(60)));
    auto state = awaitOrThrow(store.cacheState(1));
    EXPECT_EQ(state.blueprintEtag, QStringLiteral("\"v1\""));
    EXPECT_EQ(state.blueprintFetchedAt, t0.addSecs(60));

    // Another clinic's reply leaves clinic 1 alone; an empty reply without a tag clears both.
    awaitOrThrow(store.saveBlueprint(2, std::nullopt, t0, {{QStringLiteral("s"), {}, {}, {component("x_v1", "x")}}}));
    auto all = record(store.watchAllComponents());
    settle(database->db());
    // Two components from clinic 1 and one from clinic 2. After clinic 1's empty reply only the
    // one from clinic 2 is left.
    EXPECT_EQ(all->values.at(0).size(), 3);
    awaitOrThrow(store.saveBlueprint(1, std::nullopt, t0.addSecs(120), {}));
    settle(database->db());
    EXPECT_TRUE(watch->values.back().isEmpty());
    EXPECT_EQ(awaitOrThrow(store.cacheState(1)),
              (ClinicCacheState{std::nullopt, t0.addSecs(120), std::nullopt, std::nullopt}));
    EXPECT_EQ(all->values.back().size(), 1);
}

TEST_F(SnapshotStoreTest, ReplyWithDuplicateKeysIsRolledBackWhole)
{
    awaitOrThrow(store.saveWorkingSet(1, t0, {PatientSnapshot{7, {snapshotStoreProp("weight", Json{{"kg", 70.0}})}}}));
    auto watch = record(store.watchPatient(1, 7));
    settle(database->db());

    // The repeated height breaks the table's key when the second row is inserted.
    const PatientSnapshot duplicated{7, {snapshotStoreProp("height", Json{{"cm", 170.0}}), snapshotStoreProp("height", Json{{"cm", 171.0}})}};
    // Patient 8 is valid and comes first in the reply, so its absence afterwards shows that the
    // whole reply was undone and not just the patient that failed.
    EXPECT_THROW(awaitOrThrow(store.saveWorkingSet(1, t0.addSecs(60), {PatientSnapshot{8, {}}, duplicated})),
                 db::SqliteError);
    EXPECT_THROW(awaitOrThrow(store.saveBlueprint(1, std::nullopt, t0,
                                                  {{QStringLiteral("a"), {}, {}, {}}, {QStringLiteral("a"), {}, {}, {}}})),
                 db::SqliteError);
    settle(database->db());
    // The failed saves gave the watch no new value, and the generated time is still t0 and not a
    // minute later.
    EXPECT_EQ(watch->values.size(), 1u);
    EXPECT_EQ(patient(1, 7), (PatientSnapshot{7, {snapshotStoreProp("weight", Json{{"kg", 70.0}})}}));
    EXPECT_EQ(patient(1, 8), std::nullopt);
    EXPECT_EQ(awaitOrThrow(store.cacheState(1)).workingSetGeneratedAt, t0);
    EXPECT_EQ(awaitOrThrow(store.cacheState(1)).blueprintFetchedAt, std::nullopt);
}

TEST_F(SnapshotStoreTest, WorkingSetMovesPatientsInAndOutWithoutDeletingAny)
{
    awaitOrThrow(store.savePatient(1, t0, PatientSnapshot{30, {}})); // cached, never in the set
    awaitOrThrow(store.saveWorkingSet(1, t0, {PatientSnapshot{10, {snapshotStoreProp("weight", Json{{"kg", 1.0}})}},
                                             PatientSnapshot{20, {}}}));
    // Against the first reply, patient 10 leaves, 20 stays and 40 is new.
    awaitOrThrow(store.saveWorkingSet(1, t0.addSecs(60),
                                      {PatientSnapshot{20, {snapshotStoreProp("weight", std::nullopt)}}, PatientSnapshot{40, {}}}));
    // Leaving the set marks a patient stale, since later replies won't refresh it. Patient 30 was
    // never in the set and so stays unmarked.
    EXPECT_EQ(flags(1, 10), std::pair(false, true));
    EXPECT_EQ(flags(1, 20), std::pair(true, false));
    EXPECT_EQ(flags(1, 30), std::pair(false, false));
    EXPECT_EQ(awaitOrThrow(store.workingSetPatientIds(1)), (QList<qint64>{20, 40}));
    EXPECT_EQ(patient(1, 10)->properties.size(), 1); // left the set, kept
    // A property without a value is stored as a row of its own, which is not the same as having no
    // property.
    EXPECT_EQ(patient(1, 20)->properties, (QList<PropertyValue>{snapshotStoreProp("weight", std::nullopt)}));
    EXPECT_EQ(patient(1, 30), (PatientSnapshot{30, {}}));

    // A single-patient refresh keeps the flag, clears stale, replaces properties.
    awaitOrThrow(store.markPatientStale(1, 20));
    EXPECT_TRUE(awaitOrThrow(store.patientStatus(1, 20))->stale);
    awaitOrThrow(store.savePatient(1, t0.addSecs(90), PatientSnapshot{20, {snapshotStoreProp("height", Json::object())}}));
    EXPECT_EQ(flags(1, 20), std::pair(true, false));
    EXPECT_EQ(patient(1, 20)->properties, (QList<PropertyValue>{snapshotStoreProp("height", Json::object())}));

    // Marking an unknown patient stale does not create a row for it.
    awaitOrThrow(store.markPatientStale(1, 99));
    EXPECT_EQ(awaitOrThrow(store.patientStatus(1, 99)), std::nullopt);

    auto all = record(store.watchAllPatients(1));
    settle(database->db());
    EXPECT_EQ(all->values.at(0).size(), 4u);

    // An empty reply is a real one: the set becomes empty, its last members turn stale and the
    // generated time still moves on.
    awaitOrThrow(store.saveWorkingSet(1, t0.addSecs(120), {}));
    EXPECT_TRUE(awaitOrThrow(store.workingSetPatientIds(1)).isEmpty());
    EXPECT_EQ(flags(1, 40), std::pair(false, true));
    EXPECT_EQ(awaitOrThrow(store.cacheState(1)).workingSetGeneratedAt, t0.addSecs(120));
}

TEST_F(SnapshotStoreTest, CurrentVisitsReplaceOnlyTheOpenVisitsOfTheListedPatients)
{
    // Patient 10 gets two open visits, 100 at t0 and 101 five minutes later, and a newer one, 102,
    // that is already closed.
    awaitOrThrow(store.saveVisitHistory(1, {visit(10, 100, 0), visit(10, 101, 5, std::nullopt, {snapshotStoreProp("weight", Json{{"kg", 2.0}})}),
                                            visit(20, 200, 0), visit(10, 102, 30, t0.addSecs(3600))}));
    auto current = record(store.watchCurrentVisit(1, 10));
    auto open = record(store.watchOpenVisits(1));
    settle(database->db());
    // Newest open visit, with only its own properties; the newer closed one is ignored.
    ASSERT_TRUE(current->values.at(0));
    EXPECT_EQ(current->values[0]->visitId, 101);
    EXPECT_EQ(current->values[0]->properties.size(), 1);
    // One visit for each patient, the newest open one, so 100 is left out.
    EXPECT_EQ(keysOf(open->values.at(0)), (QList<qint64>{101, 200}));

    // Patient 10 is in the list: 100 and 101 go, the reply's 103 comes; 20 is not listed.
    awaitOrThrow(store.saveCurrentVisits(1, {10}, t0.addSecs(600), {visit(10, 103, 40), visit(30, 300, 50)}));
    settle(database->db());
    EXPECT_EQ(current->values.back()->visitId, 103);
    // Visit 101 had a weight and 103 has none, so nothing is carried over from the visit it
    // replaces.
    EXPECT_TRUE(current->values.back()->properties.isEmpty());
    EXPECT_EQ(keysOf(open->values.back()), (QList<qint64>{300, 103, 200}));
    EXPECT_EQ(awaitOrThrow(store.cacheState(1)).currentVisitsGeneratedAt, t0.addSecs(600));

    // With no patients listed nothing is removed, and the three open visits remain.
    awaitOrThrow(store.saveCurrentVisits(1, {}, t0.addSecs(700), {}));
    settle(database->db());
    EXPECT_EQ(keysOf(open->values.back()).size(), 3);

    // History closes a stored open visit.
    awaitOrThrow(store.saveVisitHistory(1, {visit(10, 103, 40, t0.addSecs(4000))}));
    settle(database->db());
    EXPECT_EQ(current->values.back(), std::nullopt);
    EXPECT_EQ(keysOf(open->values.back()), (QList<qint64>{300, 200}));

    auto none = record(store.watchOpenVisits(2));
    settle(database->db());
    EXPECT_TRUE(none->values.at(0).empty());
}

TEST_F(SnapshotStoreTest, StoredValueThatIsNotAnObjectFailsTheWatchWhichGoesOn)
{
    awaitOrThrow(store.savePatient(1, t0, PatientSnapshot{5, {snapshotStoreProp("weight", Json{{"kg", 3.0}})}}));
    // Naming the table tells watches what changed; here the watch opens later and meets the bad
    // value on its first read.
    awaitOrThrow(database->db().write({tables::patientPropertyRows}, [](db::Connection& c) {
        c.execute(R"(UPDATE "patient_property_rows" SET "value" = '[1]')");
    }));
    auto watch = record(store.watchPatient(1, 5));
    settle(database->db());
    EXPECT_EQ(watch->errors, 1);
    // Saving the patient replaces its properties, which removes the bad row. The watch that
    // reported the error then delivers its first value without being opened again.
    awaitOrThrow(store.savePatient(1, t0, PatientSnapshot{5, {}}));
    settle(database->db());
    ASSERT_EQ(watch->values.size(), 1u);
    EXPECT_EQ(watch->values[0], (PatientSnapshot{5, {}}));
}
