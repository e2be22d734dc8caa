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
                                   c.executeScript("DROP TABLE notes");
                                   throw std::runtime_error("no step");
                               }});
    EXPECT_THROW(test::awaitOrThrow(v2.read([](Connection&) {})), std::runtime_error);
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
    EXPECT_EQ(first, second);
    // The caller resumes on its own thread.
    EXPECT_EQ(QThread::currentThread(), ui);
}

TEST_F(DatabaseTest, ErrorsAreTypedAndRollTheWholeWriteBack)
{
    Database db(path(), notesSchema());
    test::awaitOrThrow(db.write({}, [](Connection& c) { c.execute("INSERT INTO notes (id, body) VALUES (1, 'a')"); }));
    try {
        test::awaitOrThrow(db.write({QStringLiteral("notes")}, [](Connection& c) {
            c.execute("INSERT INTO notes (id, body) VALUES (?, ?)", 2, QStringLiteral("b"));
            c.execute("INSERT INTO notes (id, body) VALUES (?, ?)", 1, QStringLiteral("dup"));
        }));
        FAIL() << "expected a constraint error";
    } catch (const SqliteError& e) {
        EXPECT_TRUE(e.isConstraint());
    }
    EXPECT_EQ(test::awaitOrThrow(db.read(bodies)), QStringList{QStringLiteral("a")});
    EXPECT_THROW(test::awaitOrThrow(db.read([](Connection& c) { c.execute("SELECT nope FROM notes"); })), SqliteError);
}

TEST_F(DatabaseTest, BoundTextIsStoredLiterally)
{
    Database db(path(), notesSchema());
    const auto hostile = QStringLiteral("x'); DROP TABLE notes; --");
    test::awaitOrThrow(db.write({}, [&](Connection& c) { c.execute("INSERT INTO notes (body) VALUES (?)", hostile); }));
    EXPECT_EQ(test::awaitOrThrow(db.read(bodies)), QStringList{hostile});
}

TEST_F(DatabaseTest, WatchEmitsCurrentResultThenAfterCommittedWritesToItsTablesOnly)
{
    Database db(path(), notesSchema());
    std::vector<QStringList> seen;
    auto sub = db.watch({QStringLiteral("notes")}, bodies).listen([&](const QStringList& v) { seen.push_back(v); });
    drain(db);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].isEmpty());

    test::awaitOrThrow(db.write({QStringLiteral("notes")}, [](Connection& c) {
        c.execute("INSERT INTO notes (body) VALUES (?)", QStringLiteral("one"));
    }));
    drain(db);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], QStringList{QStringLiteral("one")});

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
