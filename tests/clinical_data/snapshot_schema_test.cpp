/*
 * Pins down the layout of the snapshot database file and the text formats of its columns. The
 * schema tests open the file through SnapshotDatabase or openClinicalSnapshot() and inspect it
 * with plain SQL, using columns() to read a table's definition and exec() to change rows. A file
 * with another version number is emptied and rebuilt, where the outbox refuses to open. The codec
 * tests need no file and check how date-times and JSON objects are written as text and read back.
 */
#include "clinical_data/errors.h"
#include "clinical_data/store/column_codecs.h"
#include "store_fixture.h"

#include "core/db/sqlite_error.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

using namespace orv;
using namespace orv::clinical;
using namespace orv::clinical::test;

namespace {

// name, type, notnull, default, pk position, per column.
QStringList columns(db::Database& db, const QString& table)
{
    return awaitOrThrow(db.read([table](db::Connection& c) {
        QStringList out;
        auto q = c.query("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)", table);
        while (q.step())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q.text(0), q.text(1), QString::number(q.int64(2)), q.optText(3).value_or(QStringLiteral("-")),
                            QString::number(q.int64(4)));
        return out;
    }));
}

// The empty set names no changed tables to the database. Errors are rethrown here, which the
// constraint test needs.
void exec(db::Database& db, const char* sql)
{
    awaitOrThrow(db.write({}, [sql](db::Connection& c) { c.executeScript(sql); }));
}

} // namespace

using SnapshotSchema = StoreFixture;

TEST_F(SnapshotSchema, FreshFileHasTheSevenTablesWithTheirColumnsAndVersionOne)
{
    auto snapshot = openClinicalSnapshot(platform);
    auto& db = snapshot->db();
    // The cache folder does not exist until the first query, so this has to run before the reads
    // below.
    EXPECT_FALSE(QDir(platform.cache).exists());
    EXPECT_EQ(db.filePath(), QDir(platform.cache).filePath(QStringLiteral("clinical_snapshot.sqlite")));

    const auto names = awaitOrThrow(db.read([](db::Connection& c) {
        QStringList out;
        // Ordering by rowid gives the order in which the tables were created, so the expected list
        // fixes that order too.
        auto q = c.query("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
        while (q.step())
            out << q.text(0);
        return out;
    }));
    EXPECT_EQ(names, (QStringList{QStringLiteral("stage_rows"), QStringLiteral("component_rows"),
                                  QStringLiteral("patient_rows"), QStringLiteral("patient_property_rows"),
                                  QStringLiteral("visit_rows"), QStringLiteral("visit_property_rows"),
                                  QStringLiteral("clinic_sync_rows")}));
    EXPECT_EQ(awaitOrThrow(db.read([](db::Connection& c) { return c.userVersion(); })), 1);

    EXPECT_EQ(columns(db, QStringLiteral("patient_rows")),
              (QStringList{QStringLiteral("clinic_id INTEGER 1 - 1"), QStringLiteral("patient_id INTEGER 1 - 2"),
                           QStringLiteral("in_working_set INTEGER 1 0 0"), QStringLiteral("stale INTEGER 1 0 0"),
                           QStringLiteral("fetched_at TEXT 0 - 0")}));
    // The key is clinic, stage and component, with version outside it: a stage can hold a
    // component once, whatever its version. position is an ordinary column that carries the order.
    EXPECT_EQ(columns(db, QStringLiteral("component_rows")),
              (QStringList{QStringLiteral("clinic_id INTEGER 1 - 1"), QStringLiteral("stage TEXT 1 - 2"),
                           QStringLiteral("component_id TEXT 1 - 3"), QStringLiteral("version INTEGER 1 - 0"),
                           QStringLiteral("property_key TEXT 1 - 0"), QStringLiteral("collection TEXT 1 - 0"),
                           QStringLiteral("group_id TEXT 0 - 0"), QStringLiteral("position INTEGER 1 - 0")}));
    EXPECT_EQ(columns(db, QStringLiteral("visit_property_rows")).last(), QStringLiteral("readable INTEGER 1 1 0"));
    EXPECT_EQ(columns(db, QStringLiteral("clinic_sync_rows")).size(), 5);
}

TEST_F(SnapshotSchema, DefaultsAndBooleanChecks)
{
    auto snapshot = openClinicalSnapshot(platform);
    auto& db = snapshot->db();
    // Only key columns are given in these inserts, so the other columns show their defaults.
    exec(db, R"(INSERT INTO "patient_rows" ("clinic_id", "patient_id") VALUES (1, 2))");
    exec(db, R"(INSERT INTO "patient_property_rows" ("clinic_id", "patient_id", "property_key") VALUES (1, 2, 'w'))");
    exec(db, R"(INSERT INTO "clinic_sync_rows" ("clinic_id") VALUES (1))");
    const auto row = awaitOrThrow(db.read([](db::Connection& c) {
        // The tables are joined without a condition, which gives a single row because each holds
        // exactly one.
        auto q = c.query(R"(SELECT p."in_working_set", p."stale", p."fetched_at" IS NULL, pp."readable",)"
                         R"( s."blueprint_etag" IS NULL AND s."current_visits_generated_at" IS NULL)"
                         R"( FROM "patient_rows" p, "patient_property_rows" pp, "clinic_sync_rows" s)");
        q.step();
        return QList<qint64>{q.int64(0), q.int64(1), q.int64(2), q.int64(3), q.int64(4)};
    }));
    // Not in the working set, not stale, fetched_at null, readable, and both clinic_sync_rows
    // columns null.
    EXPECT_EQ(row, (QList<qint64>{0, 0, 1, 1, 1}));
    try {
        // The flags are plain integers to SQLite, so a check constraint has to keep out values
        // other than 0 and 1.
        exec(db, R"(UPDATE "patient_rows" SET "stale" = 2)");
        FAIL();
    } catch (const db::SqliteError& e) {
        EXPECT_TRUE(e.isConstraint());
    }
}

TEST_F(SnapshotSchema, AnotherStoredVersionDropsAndRecreatesEveryTable)
{
    const auto file = QDir(platform.cache).filePath(QStringLiteral("clinical_snapshot.sqlite"));
    {
        // Builds a version 2 file whose stage_rows has two columns and one row. settle() runs
        // inside the scope so that the file is complete and closed before SnapshotDatabase opens
        // it.
        db::Database old(file, db::Schema{2, [](db::Connection& c, int) {
                                              c.executeScript(R"(CREATE TABLE "stage_rows" ("clinic_id" INTEGER, "x" TEXT))");
                                              c.executeScript(R"(INSERT INTO "stage_rows" VALUES (1, 'old'))");
                                          }});
        settle(old);
    }
    SnapshotDatabase snapshot(file);
    auto& db = snapshot.db();
    // Five columns in place of two, no rows, and a version that went down from 2 to 1: the old
    // table was replaced, not altered.
    EXPECT_EQ(columns(db, QStringLiteral("stage_rows")).size(), 5);
    EXPECT_EQ(awaitOrThrow(db.read([](db::Connection& c) {
                  auto q = c.query(R"(SELECT count(*) FROM "stage_rows")");
                  q.step();
                  return q.int64(0);
              })),
              0);
    EXPECT_EQ(awaitOrThrow(db.read([](db::Connection& c) { return c.userVersion(); })), 1);
}

TEST(ColumnCodecs, DateTimesKeepTheirInstantAndKind)
{
    const QDateTime utc(QDate(2026, 1, 2), QTime(9, 5, 7, 42), Qt::UTC);
    EXPECT_EQ(encodeDateTime(utc), QStringLiteral("2026-01-02T09:05:07.042Z"));
    EXPECT_EQ(decodeDateTime(encodeDateTime(utc)), utc);
    // Text without a zone is read as UTC and not as local time.
    EXPECT_EQ(decodeDateTime(QStringLiteral("2026-01-02T09:05:07.042")), utc);
    // QDateTime compares by instant alone, so the kind needs its own check.
    EXPECT_EQ(decodeDateTime(encodeDateTime(utc)).timeSpec(), Qt::UTC);

    const QDateTime baghdad(QDate(2026, 1, 2), QTime(12, 0), QTimeZone(3 * 3600));
    EXPECT_EQ(encodeDateTime(baghdad), QStringLiteral("2026-01-02T12:00:00.000 +03:00"));
    // An offset does not survive decoding: 12:00 at +03:00 comes back as local time for the same
    // instant, 09:00 UTC.
    const auto local = decodeDateTime(QStringLiteral("2026-01-02T12:00:00.000 +03:00"));
    EXPECT_EQ(local.toMSecsSinceEpoch(), baghdad.toMSecsSinceEpoch());
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    // The offset is also accepted without the space and the colon: 08:30 at -03:30 is 12:00 UTC.
    EXPECT_EQ(decodeDateTime(QStringLiteral("2026-01-02T08:30:00.000-0330")).toUTC(),
              QDateTime(QDate(2026, 1, 2), QTime(12, 0), Qt::UTC));

    // Three hours and five seconds can't be written as hours and minutes. Encoding throws, since
    // dropping the seconds would shift the instant.
    EXPECT_THROW(encodeDateTime(QDateTime(QDate(2026, 1, 2), QTime(12, 0), QTimeZone(3 * 3600 + 5))),
                 ClinicalFormatError);
    EXPECT_THROW(decodeDateTime(QStringLiteral("yesterday")), ClinicalFormatError);
}

TEST(ColumnCodecs, ValuesMustBeJsonObjects)
{
    EXPECT_EQ(decodeJsonObject(encodeJsonObject(Json::object())), Json::object());
    EXPECT_EQ(decodeJsonObject(QStringLiteral("{\"kg\":70.0}")).dump(), "{\"kg\":70.0}");
    // "[1]" and "3" are valid JSON and still refused, because a column value has to be an object.
    for (const auto* bad : {"[1]", "3", "{", ""})
        EXPECT_THROW(decodeJsonObject(QString::fromLatin1(bad)), ClinicalFormatError) << bad;
}
