/*
 * Exercises the queue of clinical entries waiting to be sent, on a real SQLite file in the
 * fixture's support folder. Entries are enqueued, then deferred, rejected, requeued, accepted or
 * discarded, and the tests read the result through dueEntries(), nextRetryAt() and the watches.
 * Store calls are asynchronous: awaitOrThrow() waits for one and rethrows its error, while a watch
 * is captured with record() and needs settle() before its values are read. The later tests change
 * the file through raw connections to check version handling, malformed rows and locking by
 * another connection.
 */
#include "clinical_data/errors.h"
#include "core/db/sqlite_error.h"
#include "store_fixture.h"

#include <QDir>
#include <QTimer>

#include <sqlite3.h>

using namespace orv;
using namespace orv::clinical;
using namespace orv::clinical::test;

namespace {

const QDateTime ten(QDate(2026, 2, 1), QTime(10, 0), Qt::UTC);

// The recording time is part of the entry, while the queue time is passed to enqueue() separately,
// so tests can set the two orders apart. Status, attempts and rejection keep the defaults of
// OutboxEntry, which the whole-entry comparison after a read relies on.
OutboxEntry entry(const QString& key, qint64 user = 1, qint64 clinic = 1, qint64 patient = 7,
                  QDateTime recordedAt = ten)
{
    return OutboxEntry{key, user, clinic, patient, QStringLiteral("weight_v1"), 1, QStringLiteral("weight"),
                       Json{{"kg", 70.0}}, QStringLiteral("measured"), QStringLiteral("c0ffee"), recordedAt};
}

QStringList keys(const QList<OutboxEntry>& list)
{
    QStringList out;
    for (const auto& e : list)
        out << e.idempotencyKey;
    return out;
}

// The database is declared before the store because members are built in that order and the store
// needs it. They are destroyed in reverse, so the store goes first.
class OutboxStoreTest : public StoreFixture {
protected:
    std::unique_ptr<OutboxDatabase> database = openClinicalOutbox(platform);
    OutboxStore store{*database};

    QStringList due(QDateTime now, qint64 author = 1, int limit = 20)
    {
        return keys(awaitOrThrow(store.dueEntries(limit, now, author)));
    }
};

} // namespace

TEST_F(OutboxStoreTest, FirstUseCreatesTheSupportFolderAndTheTable)
{
    // Building the database object in the fixture has not touched the disk; the folder appears
    // with the first operation. This check must stay ahead of the first store call.
    EXPECT_FALSE(QDir(platform.support).exists());
    EXPECT_EQ(database->db().filePath(), QDir(platform.support).filePath(QStringLiteral("clinical_outbox.sqlite")));
    awaitOrThrow(store.enqueue(entry(QStringLiteral("a")), ten));
    // Packs the table's shape into one row. pk is the 1-based place of a column in the primary
    // key, so a sum of 1 means a single key column, where two would give 1 + 2 = 3. max() picks
    // the one non-null CASE result, the default of attempts, which SQLite reports as text and
    // hence as "0".
    const auto shape = awaitOrThrow(database->db().read([](db::Connection& c) {
        auto q = c.query(R"(SELECT count(*), sum(pk), max(CASE WHEN name = 'attempts' THEN dflt_value END))"
                         R"( FROM pragma_table_info('outbox_entries'))");
        q.step();
        return std::tuple(q.int64(0), q.int64(1), q.text(2), c.userVersion());
    }));
    EXPECT_EQ(shape, std::tuple(qint64(18), qint64(1), QStringLiteral("0"), 1));
    const auto stored = awaitOrThrow(store.dueEntries(5, ten, 1));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0], entry(QStringLiteral("a")));
}

TEST_F(OutboxStoreTest, DueEntriesFollowRetryTimesAuthorStatusAndQueueOrder)
{
    for (int i = 0; i < 25; ++i) // queued newest first, so queue order differs from insertion order
        awaitOrThrow(store.enqueue(entry(QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0'))), ten.addSecs(-i)));
    // This entry and the next are queued before all the k entries. If the author or status filter
    // were lost, they would head the list instead of k24.
    awaitOrThrow(store.enqueue(entry(QStringLiteral("other"), 2), ten.addSecs(-100)));
    awaitOrThrow(store.enqueue(entry(QStringLiteral("refused")), ten.addSecs(-100)));
    awaitOrThrow(store.reject(QStringLiteral("refused"), {QStringLiteral("BAD"), QStringLiteral("no"), 422}));

    // The oldest come first and the limit cuts the newest: k24 was queued 24 seconds before ten,
    // so 20 of the 25 run from k24 down to k05.
    const auto first = due(ten);
    ASSERT_EQ(first.size(), 20);
    EXPECT_EQ(first.front(), QStringLiteral("k24"));
    EXPECT_EQ(first.back(), QStringLiteral("k05"));

    // A local retry time compares by instant with the UTC "now".
    const QDateTime fiveLocal = ten.addSecs(300).toLocalTime();
    awaitOrThrow(store.deferRetry(1, QStringLiteral("k24"), fiveLocal));
    // k24 is the oldest entry, so its absence comes from the retry time and not from the limit of
    // 20. At exactly 300 seconds it is due again, and it has kept its place in the queue.
    EXPECT_FALSE(due(ten.addSecs(240)).contains(QStringLiteral("k24")));
    EXPECT_TRUE(due(ten.addSecs(300)).contains(QStringLiteral("k24")));
    EXPECT_EQ(due(ten, 2), QStringList{QStringLiteral("other")});

    // The earliest retry among pending entries wins: 200 seconds for k10 against 300 for k24.
    // Rejecting k10 takes it out and 300 is next; accepting k24 leaves no retry time at all,
    // although 23 entries that were never deferred are still pending.
    awaitOrThrow(store.deferRetry(2, QStringLiteral("k10"), ten.addSecs(200)));
    EXPECT_EQ(awaitOrThrow(store.nextRetryAt(1)), ten.addSecs(200));
    awaitOrThrow(store.reject(QStringLiteral("k10"), {std::nullopt, std::nullopt, 409}));
    EXPECT_EQ(awaitOrThrow(store.nextRetryAt(1))->toMSecsSinceEpoch(), fiveLocal.toMSecsSinceEpoch());
    awaitOrThrow(store.accept(QStringLiteral("k24")));
    EXPECT_EQ(awaitOrThrow(store.nextRetryAt(1)), std::nullopt);
}

TEST_F(OutboxStoreTest, RejectAndRequeueRoundTrip)
{
    awaitOrThrow(store.enqueue(entry(QStringLiteral("a")), ten));
    // The attempt count is given by the caller and stored as it is, not added up: one call with 3
    // makes attempts 3.
    awaitOrThrow(store.deferRetry(3, QStringLiteral("a"), ten.addSecs(60)));
    awaitOrThrow(store.reject(QStringLiteral("a"), {QStringLiteral("VALUE_OUT_OF_RANGE"), QStringLiteral("too heavy"), 422}));
    auto rejected = record(store.watchRejected(1));
    settle(database->db());
    ASSERT_EQ(rejected->values.at(0).size(), 1);
    const auto& e = rejected->values[0][0];
    EXPECT_EQ(e.status, OutboxStatus::rejected);
    EXPECT_EQ(e.attempts, 3);
    EXPECT_EQ(e.rejection, (OutboxRejection{QStringLiteral("VALUE_OUT_OF_RANGE"), QStringLiteral("too heavy"), 422}));
    // An hour on, the retry time is long past, so only the rejected status keeps the entry back.
    EXPECT_TRUE(due(ten.addSecs(3600)).isEmpty());

    awaitOrThrow(store.requeue(QStringLiteral("a")));
    // Asking at ten, before the earlier retry time of ten plus 60 seconds, shows that requeue
    // clears that time along with the attempts and the rejection.
    const auto back = awaitOrThrow(store.dueEntries(5, ten, 1));
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].attempts, 0);
    EXPECT_EQ(back[0].rejection, std::nullopt);
    settle(database->db());
    EXPECT_TRUE(rejected->values.back().isEmpty());

    // Unknown keys change nothing and do not fail.
    EXPECT_NO_THROW(awaitOrThrow(store.accept(QStringLiteral("zz"))));
    EXPECT_NO_THROW(awaitOrThrow(store.requeue(QStringLiteral("zz"))));
    EXPECT_NO_THROW(awaitOrThrow(store.deferRetry(1, QStringLiteral("zz"), ten)));
    EXPECT_NO_THROW(awaitOrThrow(store.reject(QStringLiteral("zz"), {})));
    // A repeated idempotency key is an error and does not overwrite the queued row; the single due
    // entry afterwards is the one already there.
    EXPECT_THROW(awaitOrThrow(store.enqueue(entry(QStringLiteral("a")), ten)), db::SqliteError);
    EXPECT_EQ(due(ten).size(), 1);
}

TEST_F(OutboxStoreTest, DiscardingDeletesOnlyAnEntryThatIsStillRejected)
{
    // Three histories for one patient: rejected, rejected and then requeued, and never rejected.
    awaitOrThrow(store.enqueue(entry(QStringLiteral("refused")), ten));
    awaitOrThrow(store.enqueue(entry(QStringLiteral("again")), ten.addSecs(1)));
    awaitOrThrow(store.enqueue(entry(QStringLiteral("never")), ten.addSecs(2)));
    for (const char* key : {"refused", "again"})
        awaitOrThrow(store.reject(QString::fromLatin1(key), {std::nullopt, std::nullopt, 422}));
    // Resubmitted while a tray still listed it as rejected.
    awaitOrThrow(store.requeue(QStringLiteral("again")));
    auto rows = record(store.watchForPatient(1, 7));
    settle(database->db());

    // The status is checked by the discard itself, so a caller working from an outdated list can't
    // delete an entry that is pending again. An unknown key deletes nothing and does not throw.
    for (const char* key : {"refused", "again", "never", "unknown"})
        EXPECT_NO_THROW(awaitOrThrow(store.discardRejected(QString::fromLatin1(key)))) << key;
    settle(database->db());
    EXPECT_EQ(keys(rows->values.back()), (QStringList{QStringLiteral("again"), QStringLiteral("never")}));
    EXPECT_EQ(due(ten.addSecs(10)), (QStringList{QStringLiteral("again"), QStringLiteral("never")}));
}

TEST_F(OutboxStoreTest, WatchesCountGroupAndOrder)
{
    auto pending = record(store.watchPendingCount(1));
    auto clinic = record(store.watchForClinic(1));
    auto rejected = record(store.watchRejected(1));
    settle(database->db());
    EXPECT_EQ(pending->values.at(0), 0);
    EXPECT_TRUE(clinic->values.at(0).empty());

    // Queue order is p8, p7, p8b, c2, while the newest recording is p7, then p8, then p8b. The two
    // orders differ so that each watch below shows which one it follows.
    awaitOrThrow(store.enqueue(entry(QStringLiteral("p8"), 1, 1, 8, ten.addSecs(10)), ten));
    awaitOrThrow(store.enqueue(entry(QStringLiteral("p7"), 2, 1, 7, ten.addSecs(20)), ten.addSecs(1)));
    awaitOrThrow(store.enqueue(entry(QStringLiteral("p8b"), 1, 1, 8, ten.addSecs(5)), ten.addSecs(2)));
    awaitOrThrow(store.enqueue(entry(QStringLiteral("c2"), 1, 2, 8), ten.addSecs(3)));
    awaitOrThrow(store.reject(QStringLiteral("p8"), {}));
    awaitOrThrow(store.reject(QStringLiteral("p8b"), {}));
    settle(database->db());

    EXPECT_EQ(pending->values.back(), 1); // c2 only: other clinics count, rejected and other authors do not
    // The clinic watch spans authors and statuses: it holds the rejected p8 and p8b and also p7
    // from author 2, but not c2 from clinic 2. Patient 8 comes before patient 7, matching the
    // queue and not ascending ids.
    const auto& byPatient = clinic->values.back();
    ASSERT_EQ(byPatient.size(), 2u);
    EXPECT_EQ(byPatient[0].first, 8);
    EXPECT_EQ(keys(byPatient[0].second), (QStringList{QStringLiteral("p8"), QStringLiteral("p8b")}));
    EXPECT_EQ(keys(byPatient[1].second), QStringList{QStringLiteral("p7")});
    // Newest recorded first, although p8 was queued first.
    EXPECT_EQ(keys(rejected->values.back()), (QStringList{QStringLiteral("p8"), QStringLiteral("p8b")}));

    // c2 is also for patient 8 but belongs to clinic 2, so both ids are needed to select the rows.
    auto patient = record(store.watchForPatient(1, 8));
    settle(database->db());
    EXPECT_EQ(keys(patient->values.at(0)), (QStringList{QStringLiteral("p8"), QStringLiteral("p8b")}));
}

TEST_F(OutboxStoreTest, UnknownStoredVersionFailsTheOpeningAndKeepsEveryRow)
{
    const auto file = database->db().filePath();
    awaitOrThrow(store.enqueue(entry(QStringLiteral("keep")), ten));
    // Closes the file before a raw connection changes it. The fixture's store was built on this
    // database and must not be used from here on; the test goes on with a new one.
    database.reset();
    {
        // Declares the version the file already has, so it opens without a migration, and only
        // then raises the stored number to 2. The inner scope closes it before the outbox is
        // reopened.
        db::Database raw(file, db::Schema{1, {}});
        awaitOrThrow(raw.write({}, [](db::Connection& c) { c.setUserVersion(2); }));
    }
    // Construction does not throw even though the version is wrong; the error arrives with the
    // first operation, and again with the write after it.
    OutboxDatabase reopened(file);
    OutboxStore again(reopened);
    try {
        awaitOrThrow(again.dueEntries(5, ten, 1));
        FAIL();
    } catch (const ClinicalStateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The outbox has no migration from v2 to v1. Add the step rather than "
                                              "dropping the table — every row here exists nowhere else."));
    }
    EXPECT_THROW(awaitOrThrow(again.enqueue(entry(QStringLiteral("new")), ten)), ClinicalStateError);

    // Opened as version 2 to match the file. The result is exactly "keep", so the old row survived
    // and the refused enqueue left nothing behind.
    db::Database raw(file, db::Schema{2, {}});
    EXPECT_EQ(awaitOrThrow(raw.read([](db::Connection& c) {
                  auto q = c.query(R"(SELECT group_concat("id") FROM "outbox_entries")");
                  q.step();
                  return q.text(0);
              })),
              QStringLiteral("keep"));
}

TEST_F(OutboxStoreTest, MalformedStoredValueOrStatusFailsTheRead)
{
    awaitOrThrow(store.enqueue(entry(QStringLiteral("a")), ten));
    awaitOrThrow(database->db().write({OutboxDatabase::outboxEntries}, [](db::Connection& c) {
        // Valid JSON, but a string and not an object, which is enough to make the read fail.
        c.execute(R"(UPDATE "outbox_entries" SET "value" = '"text"')");
    }));
    auto watch = record(store.watchForPatient(1, 7));
    settle(database->db());
    EXPECT_EQ(watch->errors, 1);
    awaitOrThrow(database->db().write({OutboxDatabase::outboxEntries}, [](db::Connection& c) {
        // Repairs the value and breaks the status instead, so the second error can come only from
        // the status. The write names the table it changes, which makes the open watch read again;
        // its first error did not end it.
        c.execute(R"(UPDATE "outbox_entries" SET "value" = '{}', "status" = 'sent')");
    }));
    settle(database->db());
    EXPECT_EQ(watch->errors, 2);
}

// Another reader of the file (a backup, a support copy, a second process)
// holding a read transaction: the write waits for it and succeeds.
TEST_F(OutboxStoreTest, AnotherConnectionToTheFileNeverFailsAnEnqueue)
{
    // A reader elsewhere (a copy for support) does not hold the write up; a
    // writer elsewhere makes it wait until that writer is done.
    struct Case {
        const char* name;
        const char* hold;
        bool waits;
    };
    // In SQLite a plain BEGIN takes no lock, so the SELECT is what starts the read transaction,
    // while BEGIN IMMEDIATE takes the write lock at once. A writer that isn't held up by a reader
    // relies on write-ahead logging; with a rollback journal the commit would have to wait for the
    // reader.
    const Case cases[] = {{"reader", "BEGIN; SELECT count(*) FROM outbox_entries;", false},
                          {"writer", "BEGIN IMMEDIATE;", true}};
    // Creates the file. The second connection opens it without SQLITE_OPEN_CREATE and would fail
    // if it did not exist yet.
    awaitOrThrow(store.enqueue(entry(QStringLiteral("first")), ten));
    QStringList expected{QStringLiteral("first")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(database->db().filePath()).constData(), &other,
                                  SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, c.hold, nullptr, nullptr, nullptr), SQLITE_OK);
        bool released = false;
        const auto release = [&] { released = sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK; };
        // The timer fires on this thread's event loop, so awaitOrThrow() has to keep that loop
        // running while the enqueue waits for the lock.
        if (c.waits)
            QTimer::singleShot(300, release);

        const QString key = QString::fromLatin1(c.name);
        EXPECT_NO_THROW(awaitOrThrow(store.enqueue(entry(key), ten)));
        // Read straight after the enqueue: true shows that the write outlasted the other writer,
        // false that it finished while the reader was still holding on. The reader is released
        // only after this check, or the two cases would look alike.
        EXPECT_EQ(released, c.waits);
        if (!c.waits)
            release();
        expected << key;
        EXPECT_EQ(due(ten), expected);
        sqlite3_close_v2(other);
    }
}
