/*
 * Exercises Database against real files in a temporary folder, from opening and migration to
 * errors, kept statements and watches. Jobs are passed as functions to read() or write(), run in
 * order on one worker thread and give their result back through a task the test awaits. The file
 * is opened and its schema brought up to date with the first job, not in the constructor. Watch
 * tests lean on the job order and use an empty read as a barrier before they count deliveries.
 */
#include "core/db/database.h"
#include "core/db/sqlite_error.h"
#include "core/db/await_or_throw.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace orv;
using namespace orv::db;

namespace {

// The step records the version it starts from, 0 for a new file, so a test can tell whether and
// from where it ran. The vector is kept by pointer and must outlive the database that uses the
// schema.
Schema notesSchema(std::vector<int>* seen = nullptr)
{
    return Schema{1, [seen](Connection& c, int from) {
                      if (seen)
                          seen->push_back(from);
                      c.executeScript("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT NOT NULL)");
                      c.executeScript("CREATE TABLE tags (name TEXT PRIMARY KEY)");
                  }};
}

QStringList bodies(Connection& c)
{
    QStringList out;
    auto q = c.query("SELECT body FROM notes ORDER BY id");
    while (q.step())
        out << q.text(0);
    return out;
}

// Every job before this one has finished and delivered its results.
void drain(Database& db)
{
    test::awaitOrThrow(db.read([](Connection&) {}));
}

int storedUserVersion(const QString& path)
{
    // Read with plain SQLite, because opening through Database could run a migration and change
    // the number being checked. The value is fetched before the finalize that ends the statement.
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "PRAGMA user_version", -1, &st, nullptr);
    sqlite3_step(st);
    const int v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return v;
}

// The default path lies in folders that do not exist yet, so opening has to create them.
class DatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name = QStringLiteral("a/b/notes.sqlite")) const { return dir.filePath(name); }
};

} // namespace

TEST_F(DatabaseTest, OpensLazilyCreatingFoldersAndRunningTheSchemaOnce)
{
    std::vector<int> seen;
    {
        Database db(path(), notesSchema(&seen));
        EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("a"))).exists());
        test::awaitOrThrow(db.write({QStringLiteral("notes")}, [](Connection& c) {
            c.execute("INSERT INTO notes (body) VALUES (?)", QStringLiteral("first"));
        }));
        EXPECT_TRUE(QFile::exists(path()));
        EXPECT_EQ(test::awaitOrThrow(db.read([](Connection& c) { return c.userVersion(); })), 1);
    }
    Database again(path(), notesSchema(&seen));
    EXPECT_EQ(test::awaitOrThrow(again.read(bodies)), QStringList{QStringLiteral("first")});
    // One entry for two databases: the second found version 1 in the file and had no step to run.
    EXPECT_EQ(seen, std::vector<int>{0});
}

TEST_F(DatabaseTest, OldSchemaFileIsMigratedFromItsStoredVersion)
{
    {
        Database v1(path(), notesSchema());
        test::awaitOrThrow(v1.write({}, [](Connection& c) {
            c.execute("INSERT INTO notes (body) VALUES (?)", QStringLiteral("kept"));
        }));
    }
    std::vector<int> seen;
    Database v2(path(), Schema{2, [&seen](Connection& c, int from) {
                                   seen.push_back(from);
                                   if (from == 1)
                                       c.executeScript("ALTER TABLE notes ADD COLUMN pinned INTEGER NOT NULL DEFAULT 0");
                               }});
    auto rows = test::awaitOrThrow(v2.read([](Connection& c) {
        auto q = c.query("SELECT body, pinned FROM notes");
        q.step();
        return std::pair(q.text(0), q.int64(1));
    }));
    EXPECT_EQ(rows, std::pair(QStringLiteral("kept"), qint64(0)));
    EXPECT_EQ(seen, std::vector<int>{1});
    // The step above does not write the version itself; Database stores 2 once the step is
    // through.
    EXPECT_EQ(storedUserVersion(path()), 2);
}

TEST_F(DatabaseTest, FailedMigrationFailsTheJobLeavesTheFileAndIsRetried)
{
    {
        Database v1(path(), notesSchema());
        drain(v1);
    }
    int attempts = 0;
    Database v2(path(), Schema{2, [&attempts](Connection& c, int) {
                                   ++attempts;
                                   // The step drops the table and then throws. The version left at
                                   // 1 and the notes still readable through v1 show that the drop
                                   // was rolled back.
                                   c.executeScript("DROP TABLE notes");
                                   throw std::runtime_error("no step");
                               }});
    EXPECT_THROW(test::awaitOrThrow(v2.read([](Connection&) {})), std::runtime_error);
    // The second job runs the step again instead of reusing the first failure, hence two attempts.
    EXPECT_THROW(test::awaitOrThrow(v2.read([](Connection&) {})), std::runtime_error);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(storedUserVersion(path()), 1);
    Database v1(path(), notesSchema());
    EXPECT_NO_THROW(test::awaitOrThrow(v1.read(bodies)));
}

TEST_F(DatabaseTest, JobsRunOneWorkerThreadThatIsNotTheUiThread)
{
    Database db(path(), notesSchema());
    auto* ui = QCoreApplication::instance()->thread();
    auto first = test::awaitOrThrow(db.read([](Connection&) { return QThread::currentThread(); }));
    auto second = test::awaitOrThrow(db.write({}, [](Connection&) { return QThread::currentThread(); }));
    EXPECT_NE(first, ui);
    // Read and write share the thread, so two jobs of one database do not overlap.
    EXPECT_EQ(first, second);
    // The caller resumes on its own thread.
    EXPECT_EQ(QThread::currentThread(), ui);
}

TEST_F(DatabaseTest, JobsHandedOverBeforeTheDatabaseGoesStillRunAndTellTheirCallers)
{
    auto db = std::make_unique<Database>(path(), notesSchema());
    drain(*db);
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i < 20; ++i) {
        // i is captured by value because the job may run after the loop has moved on.
        writes.push_back(db->write({QStringLiteral("notes")}, [i](Connection& c) {
            c.execute("INSERT INTO notes (body) VALUES (?)", QString::number(i));
        }));
    }
    auto count = db->read([](Connection& c) { return bodies(c).size(); });
    auto failing = db->write({}, [](Connection& c) { c.execute("INSERT INTO nowhere VALUES (1)"); });
    // Nothing has been awaited yet, so jobs may still be queued here. The tasks outlive the
    // database and are asked for their results afterwards.
    db.reset();

    for (auto& write : writes)
        EXPECT_NO_THROW(test::awaitOrThrow(std::move(write)));
    // The read was queued behind the writes, so it sees all 20 rows.
    EXPECT_EQ(test::awaitOrThrow(std::move(count)), 20);
    EXPECT_THROW(test::awaitOrThrow(std::move(failing)), SqliteError);
    Database reopened(path(), notesSchema());
    EXPECT_EQ(test::awaitOrThrow(reopened.read(bodies)).size(), 20);
}

TEST_F(DatabaseTest, ErrorsAreTypedAndRollTheWholeWriteBack)
{
    Database db(path(), notesSchema());
    test::awaitOrThrow(db.write({}, [](Connection& c) { c.execute("INSERT INTO notes (id, body) VALUES (1, 'a')"); }));
    try {
        // The first insert would succeed alone; the second repeats id 1 and fails, and the read
        // below finds that row 2 went with it.
        test::awaitOrThrow(db.write({QStringLiteral("notes")}, [](Connection& c) {
            c.execute("INSERT INTO notes (id, body) VALUES (?, ?)", 2, QStringLiteral("b"));
            c.execute("INSERT INTO notes (id, body) VALUES (?, ?)", 1, QStringLiteral("dup"));
        }));
        FAIL() << "expected a constraint error";
    } catch (const SqliteError& e) {
        EXPECT_TRUE(e.isConstraint());
    }
    EXPECT_EQ(test::awaitOrThrow(db.read(bodies)), QStringList{QStringLiteral("a")});
    // An unknown column fails while the statement is prepared, and a read reports it with the same
    // error type.
    EXPECT_THROW(test::awaitOrThrow(db.read([](Connection& c) { c.execute("SELECT nope FROM notes"); })), SqliteError);
}

TEST_F(DatabaseTest, BoundTextIsStoredLiterally)
{
    Database db(path(), notesSchema());
    // Pasted into the SQL this text would close the literal and begin a new statement; bound, it
    // comes back unchanged.
    const auto hostile = QStringLiteral("x'); DROP TABLE notes; --");
    test::awaitOrThrow(db.write({}, [&](Connection& c) { c.execute("INSERT INTO notes (body) VALUES (?)", hostile); }));
    EXPECT_EQ(test::awaitOrThrow(db.read(bodies)), QStringList{hostile});
}

namespace {

// The checkpoint a second connection asks for: busy while any statement of
// the database's connection still holds a read open.
bool fullCheckpointBlocked(const QString& file)
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    int logged = -1;
    int copied = -1;
    // A TRUNCATE checkpoint needs readers off the log. SQLITE_BUSY, or a count of copied frames
    // that differs from the logged one, means it could not finish; after a complete one both
    // counts are equal.
    const int rc = sqlite3_wal_checkpoint_v2(raw, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logged, &copied);
    sqlite3_close(raw);
    return rc == SQLITE_BUSY || logged != copied;
}

} // namespace

TEST_F(DatabaseTest, StatementsKeptBetweenJobsRunAsIfPreparedAfresh)
{
    Database db(path(), notesSchema());
    const auto add = [&db](const QString& body) {
        test::awaitOrThrow(db.write({}, [body](Connection& c) { c.execute("INSERT INTO notes (body) VALUES (?)", body); }));
    };
    add(QStringLiteral("a"));
    add(QStringLiteral("b"));
    add(QStringLiteral("c"));
    const auto bodyOf = [&db](qint64 id) {
        return test::awaitOrThrow(db.read([id](Connection& c) {
            auto q = c.query("SELECT body FROM notes WHERE id = ?", id);
            return q.step() ? q.text(0) : QString();
        }));
    };
    // Both calls use the same SQL text with another id, so a binding or row left from the first
    // run would show in the second.
    EXPECT_EQ(bodyOf(2), QStringLiteral("b"));
    EXPECT_EQ(bodyOf(3), QStringLiteral("c"));

    // A write that failed on a constraint leaves its statement fit for the next.
    EXPECT_THROW(test::awaitOrThrow(db.write({}, [](Connection& c) {
                     c.execute("INSERT INTO notes (id, body) VALUES (?, ?)", 1, QStringLiteral("dup"));
                 })),
                 SqliteError);
    test::awaitOrThrow(db.write({}, [](Connection& c) {
        // Ids 1 to 3 are taken by a, b and c, so 4 is free, and the SQL text is the one that has
        // just failed.
        c.execute("INSERT INTO notes (id, body) VALUES (?, ?)", 4, QStringLiteral("d"));
    }));

    // The same text inside its own row loop, and more texts than are kept
    // while it is stepped: the outer query reads on undisturbed.
    const auto pairs = test::awaitOrThrow(db.read([](Connection& c) {
        QStringList out;
        auto outer = c.query("SELECT id, body FROM notes ORDER BY id");
        while (outer.step()) {
            // inner repeats the text of outer while outer is in mid-loop, so the two need separate
            // statements. The k loop then runs eight more distinct texts than the cache keeps.
            // inner stays on its first row, a, which gives aa, ba, ca and da.
            auto inner = c.query("SELECT id, body FROM notes ORDER BY id");
            inner.step();
            for (int k = 0; k < StatementCache::kMaxStatements + 8; ++k) {
                const QByteArray sql = "SELECT " + QByteArray::number(k);
                c.query(std::string_view(sql.constData(), std::size_t(sql.size()))).step();
            }
            out << outer.text(1) + inner.text(1);
        }
        return out;
    }));
    EXPECT_EQ(pairs, (QStringList{QStringLiteral("aa"), QStringLiteral("ba"), QStringLiteral("ca"),
                                  QStringLiteral("da")}));

    // A query left after its first row holds no read open once its job ends.
    test::awaitOrThrow(db.read([](Connection& c) { c.query("SELECT body FROM notes ORDER BY id").step(); }));
    EXPECT_FALSE(fullCheckpointBlocked(path()));
}

TEST_F(DatabaseTest, WatchEmitsCurrentResultThenAfterCommittedWritesToItsTablesOnly)
{
    Database db(path(), notesSchema());
    std::vector<QStringList> seen;
    auto sub = db.watch({QStringLiteral("notes")}, bodies).listen([&](const QStringList& v) { seen.push_back(v); });
    // The first result comes from a job of its own, so it is waited for before counting.
    drain(db);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].isEmpty());

    test::awaitOrThrow(db.write({QStringLiteral("notes")}, [](Connection& c) {
        c.execute("INSERT INTO notes (body) VALUES (?)", QStringLiteral("one"));
    }));
    drain(db);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], QStringList{QStringLiteral("one")});

    // Neither of the next two writes may cause a delivery: the first is rolled back and the second
    // names a table the watch does not follow.
    EXPECT_THROW(test::awaitOrThrow(db.write({QStringLiteral("notes")},
                                      [](Connection& c) {
                                          c.execute("INSERT INTO notes (body) VALUES ('two')");
                                          throw std::runtime_error("abandon");
                                      })),
                 std::runtime_error);
    test::awaitOrThrow(db.write({QStringLiteral("tags")}, [](Connection& c) { c.execute("INSERT INTO tags VALUES ('t')"); }));
    drain(db);
    EXPECT_EQ(seen.size(), 2u);

    sub.cancel();
    test::awaitOrThrow(db.write({QStringLiteral("notes")}, [](Connection& c) { c.execute("DELETE FROM notes"); }));
    drain(db);
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(DatabaseTest, WatchDeliversQueryErrorsAndKeepsWatching)
{
    Database db(path(), notesSchema());
    int errors = 0;
    std::vector<qint64> counts;
    auto sub = db.watch({QStringLiteral("notes")},
                        [](Connection& c) {
                            auto q = c.query("SELECT count(*) FROM notes");
                            q.step();
                            // The count goes 0, 1, 2: at 1 the query throws and the error listener
                            // is called, and the 2 that still arrives shows that the watch
                            // survived.
                            if (q.int64(0) == 1)
                                throw std::runtime_error("odd");
                            return q.int64(0);
                        })
                   .listen([&](const qint64& n) { counts.push_back(n); }, [&](std::exception_ptr) { ++errors; });
    for (int i = 0; i < 2; ++i)
        test::awaitOrThrow(db.write({QStringLiteral("notes")}, [](Connection& c) {
            c.execute("INSERT INTO notes (body) VALUES ('n')");
        }));
    drain(db);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(counts.back(), 2);
}
