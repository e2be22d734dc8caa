/*
 * Tests LiveClinicalData on a full engine stack whose HTTP port is scripted and whose clock and
 * timers are one virtual time. Tests put blueprints and patients straight into the snapshot store,
 * or rows into the outbox, then act through data and read what the recorded watchers were given.
 * Database results arrive later, so settleAll stands between storing something and checking its
 * effect; a change of permissions is published within the call and needs no settling. The last
 * test covers how random ids are built.
 */
#include "clinical_fixture.h"
#include "engine_stack.h"

#include "clinical_data/components/clinical_validation_error.h"
#include "clinical_data/errors.h"

#include <QRegularExpression>
#include <QTest>

namespace orv::clinical::test {
namespace {

class LiveClinicalDataTest : public StoreFixture {
protected:
    // Unless a test says otherwise, patients come back empty with an empty history, and uploads
    // fail with 503, which leaves recorded entries in the outbox. patientStatus is read at each
    // request, so a test can set it after construction.
    LiveClinicalDataTest()
    {
        http.onGet = [this](const QString& path, const ScriptedHttp::Headers&) {
            if (path.contains(QLatin1String("/visits/?")))
                return reply(200, Json{{"total", 0}, {"page", 1}, {"page_size", 20}, {"results", Json::array()}});
            return reply(patientStatus, Json{{"patient_id", 40}, {"properties", Json::array()}});
        };
        http.onPost = [](const QString&, const Json&) { return reply(503); };
    }

    // A destructor body runs before the members go, so the databases are settled while the stack
    // still exists.
    ~LiveClinicalDataTest() override
    {
        settle(stack.outboxDb->db());
        settle(stack.snapshotDb->db());
    }

    void storeBlueprint(qint64 clinic, QList<BlueprintStage> stages)
    {
        awaitOrThrow(stack.snapshot.saveBlueprint(clinic, std::nullopt, time.now(), std::move(stages)));
    }

    static BlueprintStage examination(const char* component = "weight_v1", int version = 1)
    {
        return BlueprintStage{QStringLiteral("examination"), QStringLiteral("Examination"), QStringLiteral("فحص"),
                              {BlueprintComponent{QString::fromUtf8(component), version, QStringLiteral("weight"),
                                                  QStringLiteral("vitals"), std::nullopt}}};
    }

    // The outbox is settled twice because snapshot results and the event loop turn can start new
    // outbox work, which the first settling could not cover.
    void settleAll()
    {
        settle(stack.outboxDb->db());
        settle(stack.snapshotDb->db());
        QCoreApplication::processEvents();
        settle(stack.outboxDb->db());
    }

    orv::test::VirtualTime time;
    ScriptedHttp http;
    int patientStatus = 200;
    EngineStack stack{platform, http, time, time};
    LiveClinicalData& data = stack.data;
};

TEST_F(LiveClinicalDataTest, RecordRefusesWithoutAuthorUnknownComponentsAndInvalidValues)
{
    try {
        awaitOrThrow(data.record(3, 40, QStringLiteral("weight_v1"), 1, Json{{"kg", 70}}));
        FAIL();
    } catch (const ClinicalStateError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("No authenticated user: an entry must carry its author")));
    }
    data.startDraining(1);
    try {
        // The id exists in version 1, but id and version are looked up together, so version 2
        // counts as unknown.
        awaitOrThrow(data.record(3, 40, QStringLiteral("weight_v1"), 2, Json{{"kg", 70}}));
        FAIL();
    } catch (const ClinicalArgumentError& e) {
        EXPECT_EQ(e.name(), QStringLiteral("componentId"));
        EXPECT_EQ(e.invalidValue(), QStringLiteral("weight_v1"));
        EXPECT_EQ(e.message(), QStringLiteral("this build has no implementation for version 2, so it cannot have "
                                              "drawn a field for it either"));
    }
    EXPECT_THROW(awaitOrThrow(data.record(3, 40, QStringLiteral("weight_v1"), 1, Json{{"kg", 600}})),
                 ClinicalValidationError);
    // None of the three refusals may leave a row behind.
    auto pending = record(stack.outbox.watchForClinic(3));
    settleAll();
    EXPECT_TRUE(pending->values.back().empty());
}

TEST_F(LiveClinicalDataTest, RecordQueuesTheNormalisedValueAndShowsItPending)
{
    storeBlueprint(3, {examination()});
    data.startDraining(1);
    // Finishes the pass that startDraining began, so that the single post counted at the end
    // belongs to the recording.
    settleAll();
    auto stages = record(data.watchStages(3, 40));
    awaitOrThrow(data.record(3, 40, QStringLiteral("weight_v1"), 1, Json{{"kg", 70}, {"note", "x"}}));
    settleAll();

    auto rows = record(stack.outbox.watchForPatient(3, 40));
    settleAll();
    ASSERT_EQ(rows->values.back().size(), 1);
    const OutboxEntry e = rows->values.back()[0];
    // The dump is compared as text because it shows the number's form and the fields kept: 70
    // became 70.0 and the extra note is gone.
    EXPECT_EQ(e.value.dump(), R"({"kg":70.0})");
    const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    EXPECT_TRUE(hex32.match(e.idempotencyKey).hasMatch());
    EXPECT_TRUE(hex32.match(e.clientVisitId).hasMatch());
    EXPECT_NE(e.idempotencyKey, e.clientVisitId);
    EXPECT_EQ(e.userId, 1);
    EXPECT_EQ(e.qualityTier, QStringLiteral("measured"));

    const auto& weight = stages->values.back()[0].components[0];
    EXPECT_EQ(weight.syncState, SyncState::pending);
    EXPECT_EQ(weight.value, Json({{"kg", 70.0}}));
    // The recording asked for a pass, which tried the upload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.posts.size() == 1; }));
}

TEST_F(LiveClinicalDataTest, StagesWaitForEverySourceAndFollowPermissions)
{
    auto stages = record(data.watchStages(3, 41));
    // Nothing may be emitted before the stores have answered, or a half-loaded patient would be
    // shown.
    EXPECT_TRUE(stages->values.empty());
    settleAll();
    // No cached row: resolved against an empty patient, and fetched.
    ASSERT_FALSE(stages->values.empty());
    EXPECT_TRUE(stages->values[0].isEmpty());
    EXPECT_TRUE(http.getPaths.contains(QStringLiteral("/3/sync/patients/41/")));

    storeBlueprint(3, {examination()});
    settleAll();
    EXPECT_FALSE(stages->values.back()[0].writable);
    const auto before = stages->values.size();
    data.setPermissions(3, ClinicalPermissions{{QStringLiteral("examination")}, {}});
    ASSERT_EQ(stages->values.size(), before + 1);
    EXPECT_TRUE(stages->values.back()[0].writable);
    EXPECT_TRUE(stages->values.back()[0].components[0].writable);
}

TEST_F(LiveClinicalDataTest, AttentionListsPatientsWithWritableGaps)
{
    storeBlueprint(3, {BlueprintStage{QStringLiteral("check_in"), QStringLiteral("Check-in"), QStringLiteral("ar"),
                                      {BlueprintComponent{QStringLiteral("dob_estimated_v1"), 1,
                                                          QStringLiteral("date_of_birth"), QStringLiteral("c"), {}}}},
                       BlueprintStage{QStringLiteral("future"), QStringLiteral("F"), QStringLiteral("ar"),
                                      {BlueprintComponent{QStringLiteral("x_v9"), 9, QStringLiteral("x"),
                                                          QStringLiteral("c"), {}}}}});
    // Patient 40 lacks a date of birth and 41 has one, so only 40 has a gap in check_in. Both lack
    // x, whose version 9 this build cannot show.
    awaitOrThrow(stack.snapshot.saveWorkingSet(
        3, time.now(),
        {PatientSnapshot{40, {}},
         PatientSnapshot{41, {PropertyValue{QStringLiteral("date_of_birth"), Json{{"date", "1990-01-01"}},
                                            QStringLiteral("estimated"), time.now(), true}}}}));
    auto attention = record(data.watchAttention(3));
    auto both = record(data.watchAttention(3, {QStringLiteral("check_in"), QStringLiteral("future")}));
    settleAll();
    // A gap that the user may not fill is no cause for attention, so the set is empty until
    // permissions are set.
    EXPECT_EQ(attention->values.back(), QSet<qint64>{});
    data.setPermissions(3, ClinicalPermissions{{QStringLiteral("check_in"), QStringLiteral("future")}, {}});
    EXPECT_EQ(attention->values.back(), QSet<qint64>{40});
    // A stage unsatisfied only by components this build cannot show raises nothing.
    EXPECT_EQ(both->values.back(), QSet<qint64>{40});
}

TEST_F(LiveClinicalDataTest, PendingCountNeedsAnAuthorAndOutdatedChangesOnlyOnce)
{
    auto before = record(data.watchPendingCount());
    EXPECT_EQ(before->values, std::vector<int>{0});

    auto outdated = record(data.watchAppOutdated());
    settleAll();
    storeBlueprint(3, {examination()});
    settleAll();
    // Version 7 has no implementation, which turns the flag to true. Clinic 5 with version 8
    // leaves it true, and an unchanged value is not emitted again.
    storeBlueprint(4, {examination("weight_v1", 7)});
    settleAll();
    storeBlueprint(5, {examination("weight_v1", 8)});
    settleAll();
    EXPECT_EQ(outdated->values, (std::vector<bool>{false, true}));
}

TEST_F(LiveClinicalDataTest, RejectedEntriesWithoutADefinitionShowTheirIdAndCanBeDismissed)
{
    data.startDraining(1);
    settleAll();
    // The row goes straight into the outbox, since record would refuse a component that has no
    // definition here.
    OutboxEntry e;
    e.idempotencyKey = QStringLiteral("k1");
    e.userId = 1;
    e.clinicId = 3;
    e.patientId = 40;
    e.componentId = QStringLiteral("pain_v3");
    e.componentVersion = 3;
    e.recordedAt = time.now();
    awaitOrThrow(stack.outbox.enqueue(e, time.now()));
    // With the first two fields empty the view has no detail; its label falls back to the
    // component id because there is no definition to name it.
    awaitOrThrow(stack.outbox.reject(QStringLiteral("k1"), OutboxRejection{std::nullopt, std::nullopt, 422}));
    auto rejected = record(data.watchRejected(3));
    settleAll();
    ASSERT_EQ(rejected->values.back().size(), 1);
    const auto& view = rejected->values.back()[0];
    EXPECT_EQ(view.labelEn, QStringLiteral("pain_v3"));
    EXPECT_EQ(view.detail, QString());
    EXPECT_TRUE(view.canWrite);

    awaitOrThrow(data.dismissRejected(QStringLiteral("k1")));
    settleAll();
    EXPECT_TRUE(rejected->values.back().isEmpty());
    // Dismissing deletes the row itself and does not merely hide it from the rejected list.
    auto rows = record(stack.outbox.watchForPatient(3, 40));
    settleAll();
    EXPECT_TRUE(rows->values.back().isEmpty());
}

TEST_F(LiveClinicalDataTest, InvalidationsOutsideTheWorkingSetOnlyMarkStale)
{
    // Both patients are stored, but only 40 belongs to the working set. Its invalidation therefore
    // fetches at once, with one request for the patient and one for the history.
    awaitOrThrow(stack.snapshot.saveWorkingSet(3, time.now(), {PatientSnapshot{40, {}}}));
    awaitOrThrow(stack.snapshot.savePatient(3, time.now(), PatientSnapshot{41, {}}));
    awaitOrThrow(data.onInvalidated(3, 41));
    EXPECT_TRUE(http.getPaths.isEmpty());
    EXPECT_TRUE(awaitOrThrow(stack.snapshot.patientStatus(3, 41))->stale);

    awaitOrThrow(data.onInvalidated(3, 40));
    EXPECT_EQ(http.getPaths.size(), 2);
}

TEST_F(LiveClinicalDataTest, AnAcceptedUploadIsPublishedEvenWhenItsRefreshFails)
{
    patientStatus = 500;
    std::vector<AcceptedWrite> seen;
    auto sub = data.accepted().listen([&](const AcceptedWrite& w) { seen.push_back(w); });
    data.onAccepted(3, 40, QStringLiteral("weight"));
    // Checked without settling: the write is published inside onAccepted and does not depend on
    // how the refresh ends.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], (AcceptedWrite{3, 40, QStringLiteral("weight")}));
    settleAll();
}

TEST(RandomIdTest, EightDrawsOfSixteenBitsMakeThirtyTwoHexDigits)
{
    orv::test::FakeRandom random;
    // A draw is scaled by 2 to the power 32 and its low 16 bits are kept: 0x1ABCD gives abcd,
    // dropping the 1, and 2 gives 0002 with its leading zeros. The other six draws take the
    // fallback 0.0 and give 0000 each.
    random.doubles = {double(0x1ABCD) / 4294967296.0, 2.0 / 4294967296.0};
    random.fallbackDouble = 0.0;
    EXPECT_EQ(LiveClinicalData::randomId(random), QStringLiteral("abcd0002000000000000000000000000"));
}

} // namespace
} // namespace orv::clinical::test
