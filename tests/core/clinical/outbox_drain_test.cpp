/*
 * Runs an OutboxDrain through whole upload passes against an outbox database, a scripted HTTP side
 * and virtual time. A test enqueues entries, starts the drain for an author, awaits a pass and
 * then looks at the posts sent, the rows left in the store and the wake-up timer. A reply removes
 * an entry, marks it rejected or leaves it pending for a retry, which comes due when the test
 * advances time. Entries must be queued under the author given to start(), or the pass skips them.
 */
#include "clinical_fixture.h"

#include "clinical_data/outbox/outbox_store.h"
#include "core/clinical/drain/outbox_drain.h"
#include "core/db/sqlite_error.h"

#include <QTest>

#include <sqlite3.h>

namespace orv::clinical::test {
namespace {

using namespace std::chrono_literals;

// Members are built in the order declared and destroyed in reverse, so the store gets an open
// database, and the drain, which is given http, store and time, goes away before them. One
// VirtualTime fills both time arguments of the drain and also stamps the entries, so advance()
// moves due times and timers together.
class OutboxDrainTest : public StoreFixture {
protected:
    OutboxDrainTest()
    {
        drain.setOnAccepted([this](qint64 clinic, qint64 patient, const QString& property) {
            accepted.append(QStringLiteral("%1/%2/%3").arg(clinic).arg(patient).arg(property));
        });
    }

    // A test may end with posts still held. They are let go first, since a pass waiting on one
    // cannot finish, and the database work that follows then ends while the members still exist.
    ~OutboxDrainTest() override
    {
        http.release();
        settle(db->db());
    }

    OutboxEntry entry(const QString& key, qint64 author = 1, const char* component = "systolic_bp_v1")
    {
        OutboxEntry e;
        e.idempotencyKey = key;
        e.userId = author;
        e.clinicId = 3;
        e.patientId = 40;
        e.componentId = QString::fromUtf8(component);
        e.propertyKey = QStringLiteral("systolic_bp");
        e.value = Json{{"mmhg", 120}};
        e.qualityTier = QStringLiteral("measured");
        e.clientVisitId = QStringLiteral("c") + key;
        e.recordedAt = time.now();
        return e;
    }

    void enqueue(const OutboxEntry& e, qint64 queuedOffsetMs = 0)
    {
        awaitOrThrow(store.enqueue(e, time.now().addMSecs(queuedOffsetMs)));
    }

    // Every entry of the test clinic and patient, by key.
    std::map<QString, OutboxEntry> stored()
    {
        // Subscribes, lets the database settle and reads the last list delivered. At least one
        // delivery must have arrived, because back() needs a non-empty list.
        auto r = record(store.watchForPatient(3, 40));
        settle(db->db());
        std::map<QString, OutboxEntry> out;
        for (const auto& e : r->values.back())
            out.emplace(e.idempotencyKey, e);
        return out;
    }

    // A drainNow() made while a pass runs queues another behind it, so awaiting it also covers a
    // pass begun by start() or a timer. A failure of the awaited pass is thrown here.
    void pass() { awaitFuture(drain.drainNow()); }

    std::unique_ptr<OutboxDatabase> db = openClinicalOutbox(platform);
    OutboxStore store{*db};
    orv::test::VirtualTime time;
    ScriptedHttp http;
    OutboxDrain drain{http, store, time, time};
    QStringList accepted;
};

TEST_F(OutboxDrainTest, BackoffDoublesFromTenSecondsAndIsCappedAtFiveMinutes)
{
    // The wait is 10 s doubled for each attempt after the first: attempt 5 gives 160 s, and
    // attempt 6 would give 320 s, so the cap of 300 s applies. Attempt 40 checks the cap where
    // plain doubling would reach trillions of seconds.
    const std::pair<int, int> table[] = {{1, 10}, {2, 20}, {3, 40}, {4, 80}, {5, 160}, {6, 300}, {7, 300}, {40, 300}};
    for (const auto& [attempt, seconds] : table)
        EXPECT_EQ(OutboxDrain::defaultBackoff(attempt), std::chrono::seconds(seconds)) << attempt;
}

TEST_F(OutboxDrainTest, EachReplyIsFiledByItsStatus)
{
    struct Case {
        int status; // -1: the request fails without a reply
        const char* body;
        const char* outcome; // accepted, rejected, deferred
        std::optional<QString> code;
        std::optional<QString> detail;
    };
    // The rows also fix finer rules. Where an error body has both description and title, the
    // description becomes the detail; with a title alone, the title does. A numeric code is kept
    // as text, but a numeric description gives no detail. Of the 4xx replies, 401, 408 and 429 are
    // deferred, whereas their neighbours 430 and 499 are rejected.
    const Case cases[] = {
        {200, "{}", "accepted", {}, {}},
        {201, "{}", "accepted", {}, {}},
        {299, "null", "accepted", {}, {}},
        {400, R"({"code": "VALIDATION_ERROR", "description": "Out of range", "title": "Bad"})", "rejected",
         QStringLiteral("VALIDATION_ERROR"), QStringLiteral("Out of range")},
        {409, R"({"code": "CONFLICT", "title": "Visit closed"})", "rejected", QStringLiteral("CONFLICT"),
         QStringLiteral("Visit closed")},
        {404, R"({"code": "PATIENT_NOT_FOUND", "title": "No such patient"})", "rejected",
         QStringLiteral("PATIENT_NOT_FOUND"), QStringLiteral("No such patient")},
        {422, "null", "rejected", {}, {}},
        {403, R"({"code": 17, "description": 5})", "rejected", QStringLiteral("17"), {}},
        {430, "[]", "rejected", {}, {}},
        {499, "{}", "rejected", {}, {}},
        {401, "{}", "deferred", {}, {}},
        {408, "{}", "deferred", {}, {}},
        {429, "{}", "deferred", {}, {}},
        {199, "{}", "deferred", {}, {}},
        {304, "{}", "deferred", {}, {}},
        {500, "{}", "deferred", {}, {}},
        {503, "{}", "deferred", {}, {}},
        {0, "null", "deferred", {}, {}},
        {-1, "null", "deferred", {}, {}},
    };
    std::map<QString, const Case*> byKey;
    for (const auto& c : cases) {
        // Adding 1000 turns -1 into k999 and 0 into k1000. The status makes the key, so it may
        // appear once in the table.
        const QString key = QStringLiteral("k%1").arg(c.status + 1000);
        byKey[key] = &c;
        enqueue(entry(key));
    }
    http.onPost = [&](const QString&, const Json& body) {
        const Case& c = *byKey.at(toQString(body["idempotency_key"].get<std::string>()));
        if (c.status < 0)
            throw std::runtime_error("connection refused");
        // A body written as null means a reply with no body, which differs from the empty object.
        const Json parsed = Json::parse(c.body);
        return reply(c.status, parsed.is_null() ? std::nullopt : std::optional(parsed));
    };
    drain.start(1);
    pass();

    ASSERT_EQ(http.posts.size(), qsizetype(std::size(cases)));
    const auto rows = stored();
    for (const auto& [key, c] : byKey) {
        SCOPED_TRACE(c->status);
        const auto it = rows.find(key);
        if (std::string(c->outcome) == "accepted") {
            EXPECT_EQ(it, rows.end());
            continue;
        }
        ASSERT_NE(it, rows.end());
        const OutboxEntry& e = it->second;
        if (std::string(c->outcome) == "rejected") {
            EXPECT_EQ(e.status, OutboxStatus::rejected);
            // A rejection does not count as an attempt; the counter goes up for deferrals.
            EXPECT_EQ(e.attempts, 0);
            ASSERT_TRUE(e.rejection);
            EXPECT_EQ(e.rejection->httpStatus, c->status);
            EXPECT_EQ(e.rejection->code, c->code);
            EXPECT_EQ(e.rejection->detail, c->detail);
        } else {
            EXPECT_EQ(e.status, OutboxStatus::pending);
            EXPECT_EQ(e.attempts, 1);
        }
    }
    EXPECT_EQ(accepted, QStringList(3, QStringLiteral("3/40/systolic_bp")));
    // Only deferred entries come back, ten seconds later; rejected ones never.
    EXPECT_EQ(time.nextDelay(), 10s);
    time.advance(10s);
    pass();
    // Nine of the nineteen cases are deferred, so the second pass brings the posts to 28.
    EXPECT_EQ(http.posts.size(), qsizetype(std::size(cases)) + 9);
}

TEST_F(OutboxDrainTest, RetriesWaitLongerAfterEachFailure)
{
    http.onPost = [](const QString&, const Json&) { return reply(503); };
    enqueue(entry(QStringLiteral("a")));
    drain.start(1);
    pass();
    EXPECT_EQ(time.nextDelay(), 10s);

    time.advance(9s);
    EXPECT_EQ(http.posts.size(), 1);
    time.advance(1s);
    pass();
    EXPECT_EQ(http.posts.size(), 2);
    EXPECT_EQ(stored().at(QStringLiteral("a")).attempts, 2);
    // The second failure stores an absolute due time, 20 s after the current virtual time, and the
    // timer agrees with it.
    EXPECT_EQ(awaitOrThrow(store.nextRetryAt(1)), time.now().addSecs(20));
    EXPECT_EQ(time.nextDelay(), 20s);

    time.advance(20s);
    pass();
    EXPECT_EQ(stored().at(QStringLiteral("a")).attempts, 3);
    EXPECT_EQ(time.nextDelay(), 40s);
}

TEST_F(OutboxDrainTest, BatchesOfTwentyGoOutAtOnceAndALeftoverBatchFollowsAtOnce)
{
    // Queued times one second apart make e00 the oldest and e24 the newest, and the zero padding
    // makes text order equal to age order.
    for (int i = 0; i < 25; ++i)
        enqueue(entry(QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'))), i * 1000);
    http.hold();
    drain.start(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.inFlight == 20; }));
    QStringList first;
    for (const auto& body : http.posts)
        first.append(toQString(body["idempotency_key"].get<std::string>()));
    // Posts of one batch may arrive in any order, so they are sorted; e00 to e19 are the twenty
    // oldest.
    first.sort();
    EXPECT_EQ(first.first(), QStringLiteral("e00"));
    EXPECT_EQ(first.last(), QStringLiteral("e19"));
    http.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return time.pendingCount() == 1; }));
    EXPECT_EQ(http.maxInFlight, 20);
    EXPECT_EQ(http.posts.size(), 20);
    // The five entries left over are already due, so the next pass is scheduled with no delay
    // instead of a backoff.
    EXPECT_EQ(time.nextDelay(), 0ms);
    time.flush();
    pass();
    EXPECT_EQ(http.posts.size(), 25);
    EXPECT_TRUE(stored().empty());
    EXPECT_EQ(time.pendingCount(), 0u);
}

TEST_F(OutboxDrainTest, CallsDuringARunningPassShareOneQueuedPass)
{
    enqueue(entry(QStringLiteral("a")));
    drain.start(1);
    http.hold();
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.inFlight == 1; }));
    enqueue(entry(QStringLiteral("b")));
    auto second = drain.drainNow();
    auto third = drain.drainNow();
    http.release();
    // The second call's future is finished along with the third's because both belong to the one
    // queued pass. That pass uploads b, which makes two posts.
    awaitFuture(third);
    EXPECT_TRUE(second.isFinished());
    EXPECT_EQ(http.posts.size(), 2);

    // The same author again neither queues nor runs a pass.
    enqueue(entry(QStringLiteral("c")));
    drain.start(1);
    QTest::qWait(20);
    EXPECT_EQ(http.posts.size(), 2);
}

TEST_F(OutboxDrainTest, AFailedPassDoesNotHoldBackTheNextOne)
{
    // A row the store cannot read fails the pass's query.
    awaitOrThrow(db->db().write({OutboxDatabase::outboxEntries}, [](db::Connection& c) {
        c.execute(R"(INSERT INTO "outbox_entries" ("id", "user_id", "clinic_id", "patient_id", "component_id",)"
                  R"( "component_version", "property_key", "value", "quality_tier", "client_visit_id",)"
                  R"( "recorded_at", "queued_at", "status") VALUES ('bad', 1, 3, 40, 'weight_v1', 1, 'weight',)"
                  R"( 'not json', 'measured', 'v', '2026-01-01T09:00:00.000Z', '2026-01-01T09:00:00.000Z', 'pending'))");
    }));
    bool sendingWhenFailed = true;
    // The pass begun here fails with nobody awaiting it, and the queued one must still run and
    // report its own failure.
    drain.start(1);
    auto queued = drain.drainNow();
    EXPECT_ANY_THROW(awaitFuture(queued));
    sendingWhenFailed = drain.isSending();
    EXPECT_FALSE(sendingWhenFailed);

    awaitOrThrow(db->db().write({OutboxDatabase::outboxEntries},
                                [](db::Connection& c) { c.execute(R"(DELETE FROM "outbox_entries")"); }));
    enqueue(entry(QStringLiteral("a")));
    pass();
    EXPECT_EQ(http.posts.size(), 1);
}

// The drain runs on a full disk: a deferral fits in its row, a refusal's
// long reason does not. The failed pass loses nothing and is tried again
// after a pause, neither at once nor never; once space returns, both go.
TEST_F(OutboxDrainTest, APassTheFullDiskFailsIsTriedAgainLater)
{
    // Awaiting an empty pass gets the one begun by start() out of the way, so the later posts can
    // be counted exactly.
    drain.start(1);
    pass();
    enqueue(entry(QStringLiteral("deferred")));
    enqueue(entry(QStringLiteral("refused")));
    const std::string reason(6000, 'r');
    http.onPost = [&](const QString&, const Json& body) {
        if (body["idempotency_key"] == "refused")
            return reply(422, Json{{"code", "VALIDATION_ERROR"}, {"description", reason}});
        return reply(503);
    };
    limitGrowth(db->db(), 0);
    std::optional<int> code;
    try {
        pass();
    } catch (const db::SqliteError& e) {
        code = e.code();
    }
    EXPECT_EQ(code, SQLITE_FULL);
    EXPECT_FALSE(drain.isSending());
    auto rows = stored();
    // The two results are saved apart: the deferral is kept though the refusal failed, and the
    // refused entry stays pending to be sent again.
    EXPECT_EQ(rows.at(QStringLiteral("deferred")).attempts, 1);
    EXPECT_EQ(rows.at(QStringLiteral("refused")).status, OutboxStatus::pending);
    EXPECT_FALSE(rows.at(QStringLiteral("refused")).rejection);
    ASSERT_EQ(time.pendingCount(), 1u) << "the failed pass left no wake-up";
    EXPECT_EQ(time.nextDelay(), 10s);
    QCoreApplication::processEvents();
    EXPECT_EQ(http.posts.size(), 2) << "no pass runs before the wait is over";

    // The wake-up's own pass, with no other asked behind it.
    const auto wokenPassSettles = [&](qsizetype posts) {
        // The post count is reached before the results are filed, so a waiting timer is required
        // too; it shows that the pass has ended.
        return QTest::qWaitFor([&] { return http.posts.size() == posts && time.pendingCount() == 1; });
    };
    // Still full: the next failure waits longer.
    time.advance(10s);
    ASSERT_TRUE(wokenPassSettles(4));
    EXPECT_EQ(time.nextDelay(), 20s);

    limitGrowth(db->db(), 100'000);
    time.advance(20s);
    ASSERT_TRUE(wokenPassSettles(6));
    rows = stored();
    EXPECT_EQ(rows.at(QStringLiteral("deferred")).attempts, 3);
    ASSERT_EQ(rows.at(QStringLiteral("refused")).status, OutboxStatus::rejected);
    ASSERT_TRUE(rows.at(QStringLiteral("refused")).rejection);
    EXPECT_EQ(rows.at(QStringLiteral("refused")).rejection->detail, QString::fromStdString(reason));
    // Back to the entries' own schedule: the deferred one's third backoff.
    EXPECT_EQ(time.nextDelay(), 40s);
}

TEST_F(OutboxDrainTest, SendingIsTrueOnlyAroundANonEmptyBatch)
{
    std::vector<bool> seen;
    auto sub = drain.sending().listen([&](bool v) { seen.push_back(v); });
    drain.start(1);
    pass();
    EXPECT_EQ(seen, std::vector<bool>{false});
    enqueue(entry(QStringLiteral("a")));
    pass();
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false}));
}

TEST_F(OutboxDrainTest, UploadBodyCarriesTheVisitOnlyForEncounterComponents)
{
    auto bp = entry(QStringLiteral("0123456789abcdef0123456789abcdef"));
    // 12:30:05.007 at three hours ahead of UTC must come out as 09:30:05.007Z.
    bp.recordedAt = QDateTime(QDate(2026, 3, 1), QTime(12, 30, 5, 7), Qt::OffsetFromUTC, 3 * 3600);
    const Json body = OutboxDrain::uploadBody(bp);
    // Comparing the dumped text fixes the field order as well as the content. Author, clinic and
    // patient are not in the body.
    EXPECT_EQ(body.dump(), R"({"idempotency_key":"0123456789abcdef0123456789abcdef","component_id":"systolic_bp_v1",)"
                           R"("component_version":1,"value":{"mmhg":120},"recorded_at":"2026-03-01T09:30:05.007Z",)"
                           R"("client_visit_id":"c0123456789abcdef0123456789abcdef"})");
    // Both entries below carry a visit id, so the component alone decides whether it is sent.
    EXPECT_FALSE(OutboxDrain::uploadBody(entry(QStringLiteral("x"), 1, "allergies_v1")).contains("client_visit_id"));
    EXPECT_TRUE(OutboxDrain::uploadBody(entry(QStringLiteral("x"), 1, "pain_scale_v4")).contains("client_visit_id"));
}

TEST_F(OutboxDrainTest, OnlyTheCurrentAuthorIsDrainedAndSigningOutStopsIt)
{
    enqueue(entry(QStringLiteral("mine"), 1));
    enqueue(entry(QStringLiteral("theirs"), 2));
    drain.start(1);
    pass();
    EXPECT_EQ(http.posts.size(), 1);
    EXPECT_EQ(http.posts[0]["idempotency_key"], "mine");

    // Signed out mid-upload: the upload is abandoned, its entry untouched,
    // and nothing is retried or scheduled.
    http.onPost = [](const QString&, const Json&) { return reply(503); };
    enqueue(entry(QStringLiteral("late"), 1));
    http.hold();
    auto running = drain.drainNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.inFlight == 1; }));
    drain.stop();
    EXPECT_TRUE(http.cancels.back()->isCancelled());
    // The 503 arrives after the cancel and must not count, so attempts stays 0.
    http.release();
    awaitFuture(running);
    EXPECT_EQ(stored().at(QStringLiteral("late")).attempts, 0);
    EXPECT_EQ(time.pendingCount(), 0u);
    EXPECT_FALSE(drain.author());
    pass();
    EXPECT_EQ(http.posts.size(), 2);

    // The next user uploads only their own readings.
    http.onPost = [](const QString&, const Json&) { return reply(201, Json::object()); };
    drain.start(2);
    pass();
    EXPECT_EQ(http.posts.size(), 3);
    // Index 0 is mine and 1 the abandoned late, so 2 is the first post for user 2.
    EXPECT_EQ(http.posts[2]["idempotency_key"], "theirs");
    EXPECT_EQ(stored().count(QStringLiteral("late")), 1u);
}

} // namespace
} // namespace orv::clinical::test
