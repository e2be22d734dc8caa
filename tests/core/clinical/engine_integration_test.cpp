/*
 * Drives the clinical engine through a real HTTP client, real timers and the system clock against
 * a fake service that listens locally. The tests open an EngineStack, let it refresh or drain, and
 * compare what its watchers reported with what the fake was given or received. Time cannot be
 * stepped by hand here, so they poll with qWaitFor, which runs the event loop until a condition
 * holds or its time is up. A stack has to be settled before it is destroyed.
 */
#include "engine_stack.h"

#include "clinical_data/store_fixture.h"
#include "core/clinical/session/app_clinical_http.h"
#include "core/network/http_client.h"
#include "demo_accounts.h"
#include "fake_clinical.h"
#include "fake_service.h"

#include <QTest>

namespace orv::clinical::test {
namespace {

using namespace std::chrono_literals;

// The real engine against the local test service, over real files.
class EngineIntegrationTest : public StoreFixture {
protected:
    // Clinic 3 with one component, patient 40 and open visit 400 is what the recording tests build
    // on; the tag bp-1 is what a later blueprint request must offer.
    EngineIntegrationTest()
    {
        clinical.setBlueprint(3, Json::array({Json{{"stage", "examination"}, {"label_en", "Examination"},
                                                   {"label_ar", "الفحص"},
                                                   {"components", Json::array({Json{{"component_id", "weight_v1"},
                                                                                    {"version", 1},
                                                                                    {"property_key", "weight"},
                                                                                    {"collection", "vitals"},
                                                                                    {"group_id", nullptr}}})}}}),
                              QStringLiteral("\"bp-1\""));
        clinical.addPatient(3, 40);
        clinical.openVisit(3, 40, 400, QStringLiteral("2026-01-01T08:00:00Z"));
    }

    // Each call opens the files under the same platform, so a stack made after another was
    // destroyed finds what that one left on disk. This is how a restart is staged.
    std::unique_ptr<EngineStack> openStack()
    {
        return std::make_unique<EngineStack>(platform, http, QtTimerSource::instance(), SystemClock::instance());
    }

    // Follow-up refreshes run unawaited; one still in flight when the stack
    // goes would come back to a freed engine.
    static void settleStack(EngineStack& s)
    {
        // The sync must go idle first, because a refresh still running could queue new database
        // work after the databases were settled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.sync.idle(); }));
        settle(s.outboxDb->db());
        settle(s.snapshotDb->db());
    }

    fake::FakeService service;
    fake::FakeClinical clinical{service};
    // A member, so that listening starts after the service is built and before client, whose
    // options read baseUrl. Each test asserts it first, since the constructor does not check it.
    bool listening = service.listen();
    HttpClient client{HttpClientOptions{service.baseUrl()}, QtTimerSource::instance()};
    AppClinicalHttp http{client};
};

TEST_F(EngineIntegrationTest, ARecordedValueIsUploadedAcceptedAndComesBackSynced)
{
    ASSERT_TRUE(listening);
    auto stack = openStack();
    std::vector<AcceptedWrite> accepted;
    auto acceptedSub = stack->data.accepted().listen([&](const AcceptedWrite& w) { accepted.push_back(w); });
    awaitOrThrow(stack->data.refreshAll(3));
    // Draining for user 9 also makes 9 the author; record throws without one.
    stack->data.startDraining(9);

    auto stages = record(stack->data.watchStages(3, 40));
    auto pending = record(stack->data.watchPendingCount());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stages->values.empty(); }));
    EXPECT_FALSE(stages->values.back()[0].components[0].satisfied);

    awaitOrThrow(stack->data.record(3, 40, QStringLiteral("weight_v1"), 1, Json{{"kg", 70}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !accepted.empty(); }));
    EXPECT_EQ(accepted, (std::vector<AcceptedWrite>{{3, 40, QStringLiteral("weight")}}));
    // The whole history is searched, since the count may be back at 0 by the time the acceptance
    // is seen.
    EXPECT_NE(std::find(pending->values.begin(), pending->values.end(), 1), pending->values.end());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pending->values.back() == 0; }));

    // The follow-up refresh brings the accepted value into the snapshot.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto& weight = stages->values.back()[0].components[0];
        return weight.syncState == SyncState::synced && weight.satisfied;
    }));
    EXPECT_EQ(stages->values.back()[0].components[0].value, Json({{"kg", 70.0}}));
    ASSERT_EQ(service.requests().size() > 0, true);
    const auto upload = std::find_if(service.requests().cbegin(), service.requests().cend(),
                                     [](const auto& r) { return r.method == QLatin1String("POST"); });
    ASSERT_NE(upload, service.requests().cend());
    EXPECT_TRUE(upload->json.contains("client_visit_id"));

    // The second blueprint fetch is conditional and answered 304.
    awaitOrThrow(stack->sync.refreshBlueprint(3));
    EXPECT_EQ(service.requests().back().headers.value(u"if-none-match"), QStringLiteral("\"bp-1\""));
    settleStack(*stack);
}

// A height is recorded in the open visit but read from the patient: once
// accepted and synced back it still shows.
TEST_F(EngineIntegrationTest, AHeightRecordedInAVisitShowsAfterItIsSynced)
{
    ASSERT_TRUE(listening);
    const Json height{{"component_id", "height_v1"}, {"version", 1}, {"property_key", "height"},
                      {"collection", "vitals"}, {"group_id", nullptr}};
    // Set before the stack opens, so the engine's first refresh already reads the height and does
    // not see the fixture's weight blueprint.
    clinical.setBlueprint(3, Json::array({Json{{"stage", "examination"}, {"label_en", "Examination"},
                                               {"label_ar", "الفحص"}, {"components", Json::array({height})}}}),
                          QStringLiteral("\"h-1\""));
    auto stack = openStack();
    std::vector<AcceptedWrite> accepted;
    auto acceptedSub = stack->data.accepted().listen([&](const AcceptedWrite& w) { accepted.push_back(w); });
    awaitOrThrow(stack->data.refreshAll(3));
    stack->data.startDraining(9);
    auto stages = record(stack->data.watchStages(3, 40));
    awaitOrThrow(stack->data.record(3, 40, QStringLiteral("height_v1"), 1, Json{{"cm", 177.0}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !accepted.empty(); }));
    // The patient's snapshot is read again after the acceptance: the value
    // must be there once that has come back.
    (void)QTest::qWaitFor([&] {
        const auto& component = stages->values.back()[0].components[0];
        return component.syncState == SyncState::synced && component.satisfied;
    });
    // The wait's result is dropped, so a timeout shows up in the checks below, which tell whether
    // state, satisfaction or value was wrong.
    const auto& shown = stages->values.back()[0].components[0];
    EXPECT_EQ(shown.syncState, SyncState::synced);
    EXPECT_TRUE(shown.satisfied);
    EXPECT_EQ(shown.value, Json({{"cm", 177.0}}));
    settleStack(*stack);
}

TEST_F(EngineIntegrationTest, ReadingsSurviveARestartAndAreAcceptedOncePerKey)
{
    ASSERT_TRUE(listening);
    // The service takes the uploads but its replies never arrive before
    // the process goes away.
    service.script(QStringLiteral("POST"), QStringLiteral("/3/patients/40/data-entry-events/"),
                   fake::FakeScript{std::nullopt, Json(), 10s, false, 0});
    QStringList keys;
    {
        auto stack = openStack();
        stack->data.startDraining(9);
        // Lets the pass begun by startDraining finish on an empty outbox, so that it cannot pick
        // up only the first of the recordings.
        settleStack(*stack);
        // Recorded together, so that one pass takes all three.
        std::vector<QCoro::Task<>> recording;
        // A QCoro task starts running when it is created, so all three recordings are under way
        // before the first is awaited.
        for (double kg : {70.0, 71.0, 72.0})
            recording.push_back(stack->data.record(3, 40, QStringLiteral("weight_v1"), 1, Json{{"kg", kg}}));
        for (auto& task : recording)
            awaitOrThrow(std::move(task));
        auto rows = record(stack->outbox.watchForPatient(3, 40));
        settleStack(*stack);
        for (const auto& e : rows->values.back())
            keys.append(e.idempotencyKey);
        // The fake has accepted all three while the stack still waits for its replies, so the rows
        // are still in the outbox when the block ends.
        ASSERT_TRUE(QTest::qWaitFor([&] { return clinical.acceptedKeys().size() == 3; }));
        rows.reset();
        settleStack(*stack);
    }
    service.clearScripts();
    ASSERT_EQ(keys.size(), 3);

    auto stack = openStack();
    auto pending = record(stack->outbox.watchPendingCount(9));
    stack->data.startDraining(9);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pending->values.empty() && pending->values.back() == 0; }));
    for (const auto& key : keys) {
        // One upload from each run under the same key: the second is answered without a second
        // acceptance, so the total stays at three.
        EXPECT_EQ(clinical.uploadsOf(key), 2) << key.toStdString();
        EXPECT_EQ(clinical.acceptedKeys().count(key), 1);
    }
    EXPECT_EQ(clinical.acceptedKeys().size(), 3);
    settleStack(*stack);
}

TEST_F(EngineIntegrationTest, DemoClinicsShowOnlyComponentsThisBuildDefines)
{
    ASSERT_TRUE(listening);
    fake::addDemoClinicalData(clinical);
    auto stack = openStack();
    // All demo clinics are cached, as the outdated flag looks across clinics, while the stages are
    // read for the first clinic and its first patient only.
    for (const qint64 id : fake::kDemoClinicIds)
        awaitOrThrow(stack->sync.refreshClinic(id));
    auto outdated = record(stack->data.watchAppOutdated());
    const qint64 clinic = fake::kDemoClinicIds[0];
    auto stages = record(stack->data.watchStages(clinic, fake::demoPatientIds(clinic)[0]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stages->values.empty(); }));
    // A single false means that no refreshed blueprint names a component version without an
    // implementation.
    EXPECT_EQ(outdated->values, std::vector<bool>{false});
    QStringList keys;
    for (const auto& stage : stages->values.back()) {
        keys << stage.stage;
        EXPECT_EQ(stage.unsupportedCount, 0) << stage.stage.toStdString();
    }
    EXPECT_EQ(keys, (QStringList{QStringLiteral("check_in"), QStringLiteral("presenting_complaint"),
                                 QStringLiteral("examination"), QStringLiteral("past_medical_history")}));
    settleStack(*stack);
}

} // namespace
} // namespace orv::clinical::test
