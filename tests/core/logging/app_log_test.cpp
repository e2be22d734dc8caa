/*
 * Checks the session log from start to finish: how a record becomes text, how a run opens its
 * file, and which old files go at start. The fixture gives each test a temporary folder and a
 * virtual clock that feeds both AppLog and LogHub, so names and stamps repeat exactly. A test
 * calls init, then writeSessionHeader, logs through Logger and reads the file back. AppLog, LogHub
 * and the record hold are process-wide, so TearDown has to put them back.
 */
#include "core/logging/app_log.h"
#include "core/logging/held_records.h"

#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

QDateTime at(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2025, 3, 4), QTime(h, m, s, ms), Qt::LocalTime);
}

LogRecord record(LogLevel level, QString logger, QString message)
{
    LogRecord r;
    r.level = level;
    r.loggerName = std::move(logger);
    r.message = std::move(message);
    r.time = at(9, 15, 2, 481);
    return r;
}

// The level is padded to seven characters before the separating space, so INFO is followed by four
// blanks and WARNING by one. An empty logger name prints as a dash. A newline at the start of a
// message moves ahead of the stamp, while a later one stays inside the message.
TEST(FileLogSink, FormatsOneEntryPerRecord)
{
    struct Case {
        LogRecord record;
        QString expected;
    };
    auto withError = record(LogLevel::Severe, u"Zone"_s, u"zone-level uncaught"_s);
    withError.error = u"StateError: boom"_s;
    // Of these four lines the empty one and the blank one are dropped. The others get four spaces
    // in front and keep their own indent, so the second frame ends up six spaces in.
    withError.stackTrace = u"#0 main (a.dart:1)\n\n   \n  #1 run (b.dart:2)\n"_s;
    const std::vector<Case> cases{
        {record(LogLevel::Info, u"App"_s, u"ready"_s), u"2025-03-04 09:15:02.481 INFO    [App] ready\n"_s},
        {record(LogLevel::Warning, u"WS"_s, u"gap"_s), u"2025-03-04 09:15:02.481 WARNING [WS] gap\n"_s},
        {record(LogLevel::Info, QString(), u"root"_s), u"2025-03-04 09:15:02.481 INFO    [-] root\n"_s},
        {record(LogLevel::Info, u"HTTP"_s, u"\n\u2192 GET /x\nline two"_s),
         u"\n2025-03-04 09:15:02.481 INFO    [HTTP] \u2192 GET /x\nline two\n"_s},
        {withError, u"2025-03-04 09:15:02.481 SEVERE  [Zone] zone-level uncaught\n"
                    u"    error: StateError: boom\n"
                    u"    #0 main (a.dart:1)\n"
                    u"      #1 run (b.dart:2)\n"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileLogSink::format(c.record), c.expected) << c.expected.toStdString();
}

class AppLogTest : public ::testing::Test {
protected:
    QTemporaryDir support;
    test::VirtualTime time{at(9, 15, 2).toUTC()};
    std::optional<bool> storedVerbose;
    std::vector<bool> stored;
    bool storeWorks = true;

    AppLogEnvironment env()
    {
        AppLogEnvironment e;
        e.applicationSupportFolder = [this] { return support.path(); };
        e.readVerbose = [this] { return storedVerbose; };
        e.storeVerbose = [this](bool on) -> QCoro::Task<bool> {
            stored.push_back(on);
            co_return storeWorks;
        };
        e.clock = &time;
        e.osText = u"windows 10.0"_s;
        e.localeTag = u"ar-IQ"_s;
        return e;
    }
    QString logsDir() const { return QDir(support.path()).filePath(u"logs"_s); }
    QString sessionFile() const { return QDir(logsDir()).filePath(u"session-2025-03-04_09-15-02.log"_s); }
    // A file that cannot be opened reads as a null string, which Qt compares equal to an empty
    // one. A missing file and an empty file therefore look alike to the callers.
    static QString read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    void SetUp() override
    {
        ASSERT_TRUE(support.isValid());
        LogHub::instance().setTimeSource([this] { return time.now().toLocalTime(); });
    }
    void TearDown() override
    {
        releaseHeldLogRecords();
        AppLog::close();
        // The source set in SetUp captures this fixture, so it must be gone before the fixture is
        // destroyed.
        LogHub::instance().setTimeSource({});
    }
};

TEST_F(AppLogTest, WritesHeaderRecordsAndFooterToTheSessionFile)
{
    storedVerbose = true;
    AppLog::init(env());
    ASSERT_NE(AppLog::sink(), nullptr);
    EXPECT_EQ(AppLog::sink()->file(), sessionFile());
    EXPECT_EQ(AppLog::logsDirectory(), logsDir());
    EXPECT_TRUE(AppLog::verbose());

    AppLog::writeSessionHeader(u"1.4.0+12"_s);
    time.advance(std::chrono::milliseconds(481));
    Logger(u"App"_s).info(u"startup complete, launching UI (12ms)"_s);
    Logger(u"Nav"_s).fine(u"fine records reach the file too"_s);
    time.advance(std::chrono::seconds(1));
    AppLog::writeSessionFooter();

    // Read with the sink still open: the lines must have reached the file without a close.
    EXPECT_EQ(read(sessionFile()), u"=== SESSION START 2025-03-04 09:15:02 ===\n"
                                   u"app_version: 1.4.0+12\n"
                                   u"os: windows 10.0\n"
                                   u"locale: ar-IQ\n"
                                   u"verbose: true\n"
                                   u"========================================\n"
                                   u"2025-03-04 09:15:02.481 INFO    [App] startup complete, launching UI (12ms)\n"
                                   u"2025-03-04 09:15:02.481 FINE    [Nav] fine records reach the file too\n"
                                   u"=== CLEAN SHUTDOWN 2025-03-04 09:15:03 ===\n"_s);
}

// A run holds its records from its first step; the file still starts with
// its header, and what came before follows in the order it was logged, from
// whichever thread, ahead of what comes after.
TEST_F(AppLogTest, RecordsLoggedBeforeTheHeaderFollowItInTheirOrder)
{
    holdLogRecords();
    Logger(u"Qt"_s).warning(u"before the file"_s);
    // Joined at once, so this record surely falls between the one before it and init; without the
    // join the expected order would be left to chance.
    std::thread([] { Logger(u"SecureStore"_s).warning(u"from another thread"_s); }).join();
    AppLog::init(env());
    Logger(u"App"_s).info(u"between the file and its header"_s);
    // init has run, yet the file is empty or not there: records wait for the header, not for the
    // file.
    EXPECT_EQ(read(sessionFile()), QString());
    AppLog::writeSessionHeader(u"1.0"_s);
    Logger(u"App"_s).info(u"after the header"_s);

    const QString text = read(sessionFile());
    const QStringList expected{u"=== SESSION START"_s, u"[Qt] before the file"_s,
                               u"[SecureStore] from another thread"_s, u"[App] between the file and its header"_s,
                               u"[App] after the header"_s};
    // Starting at -1 lets the first line match at index 0. A missing line also gives -1, which is
    // not greater than an earlier position, so it fails like one out of order.
    qsizetype at = -1;
    for (const QString& line : expected) {
        const qsizetype next = text.indexOf(line);
        EXPECT_GT(next, at) << line.toStdString() << "\n" << text.toStdString();
        at = next;
    }
    EXPECT_TRUE(text.startsWith(u"=== SESSION START"_s)) << text.toStdString();
}

// Without a file the held records still go on, to whoever listens, and are
// not kept.
TEST_F(AppLogTest, HeldRecordsGoOnWhenNoFileOpens)
{
    std::vector<QString> seen;
    auto listening = LogHub::instance().records().listen([&](const LogRecord& r) { seen.push_back(r.message); });
    holdLogRecords();
    Logger(u"App"_s).info(u"held"_s);
    EXPECT_TRUE(seen.empty());
    auto e = env();
    e.applicationSupportFolder = [] { return QString(); };
    AppLog::init(std::move(e));
    AppLog::writeSessionHeader(u"1.0"_s);
    Logger(u"App"_s).info(u"live"_s);
    EXPECT_EQ(seen, (std::vector<QString>{u"held"_s, u"live"_s}));
    listening.cancel();
}

TEST_F(AppLogTest, VerboseSwitchAppliesAtOnceButTheHeaderKeepsTheStartValue)
{
    AppLog::init(env());
    EXPECT_FALSE(AppLog::verbose()); // nothing stored: off
    test::await(AppLog::setVerbose(true));
    EXPECT_TRUE(AppLog::verbose());
    EXPECT_EQ(stored, std::vector<bool>{true});
    AppLog::writeSessionHeader(u"1.0"_s);
    EXPECT_TRUE(read(sessionFile()).contains(u"\nverbose: false\n"_s));

    // A value the store refuses is taken back.
    storeWorks = false;
    // The switch stays at true although false was asked for; the returned false tells the caller
    // that the store refused.
    EXPECT_FALSE(test::await(AppLog::setVerbose(false)));
    EXPECT_TRUE(AppLog::verbose());
    storeWorks = true;
    EXPECT_TRUE(test::await(AppLog::setVerbose(false)));
    EXPECT_FALSE(AppLog::verbose());
}

// The clock stands still, so the three runs want the same name; the later ones take -2 and -3
// before the extension. One header per file shows that no run wrote on into another's.
TEST_F(AppLogTest, StartsInTheSameSecondWriteOneFileEach)
{
    const QStringList runs{u"first run"_s, u"second run"_s, u"third run"_s};
    for (const QString& run : runs) {
        AppLog::init(env());
        AppLog::writeSessionHeader(u"1.0"_s);
        Logger(u"App"_s).info(run);
        AppLog::close();
    }
    const QStringList files{sessionFile(), QDir(logsDir()).filePath(u"session-2025-03-04_09-15-02-2.log"_s),
                            QDir(logsDir()).filePath(u"session-2025-03-04_09-15-02-3.log"_s)};
    for (qsizetype i = 0; i < runs.size(); ++i) {
        const QString text = read(files[i]);
        EXPECT_EQ(text.count(u"=== SESSION START"_s), 1) << files[i].toStdString();
        EXPECT_TRUE(text.contains(runs[i])) << files[i].toStdString();
    }
}

TEST_F(AppLogTest, AFolderThatCannotBeCreatedLeavesTheProcessWithoutALog)
{
    // An ordinary file stands where the folder should be, so no logs folder can be made beneath
    // it. The later calls must do nothing, which leaves this file as the sole entry.
    QFile blocker(QDir(support.path()).filePath(u"not-a-folder"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto e = env();
    e.applicationSupportFolder = [&] { return blocker.fileName(); };
    AppLog::init(std::move(e)); // returns normally
    EXPECT_EQ(AppLog::sink(), nullptr);
    EXPECT_FALSE(AppLog::logsDirectory().has_value());
    AppLog::writeSessionHeader(u"1.0"_s);
    Logger(u"App"_s).info(u"dropped"_s);
    AppLog::writeSessionFooter();
    EXPECT_TRUE(QDir(support.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries) == QStringList{u"not-a-folder"_s});
}

class PruneTest : public AppLogTest {
protected:
    const QDateTime now = at(12, 0, 0);

    // Age is counted back from now. The file is closed and then reopened without truncating, as
    // setFileTime needs an open file. A second call for the same name gives that file a new age.
    void makeFile(const QString& name, qint64 ageMs)
    {
        QDir().mkpath(logsDir());
        QFile f(QDir(logsDir()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(now.addMSecs(-ageMs), QFileDevice::FileModificationTime));
        f.close();
    }
    static QString old(int i) { return u"session-old-%1.log"_s.arg(i, 2, 10, QChar(u'0')); }
    qsizetype remaining() const
    {
        return QDir(logsDir()).entryList({u"session-*"_s}, QDir::Files).size();
    }
};

TEST_F(PruneTest, KeepsTheNewestTwentyAndDeletesOnlyFilesPastFourteenDays)
{
    constexpr qint64 day = 24LL * 60 * 60 * 1000;
    // Each file is past fourteen days, and a higher index is one second older. With the file init
    // creates there are 26; the newest twenty are that one and indexes 0 to 18, so 19 is the first
    // to go.
    for (int i = 0; i < 25; ++i)
        makeFile(old(i), 15 * day + i * 1000);
    // Old enough to go, but the name does not match; the folder below matches by name and is not a
    // file. Neither counts in remaining().
    makeFile(u"notes.txt"_s, 100 * day);
    QDir().mkpath(QDir(logsDir()).filePath(u"session-folder"_s));

    time = test::VirtualTime(now.toUTC());
    AppLog::init(env()); // creates this run's file, then prunes
    EXPECT_EQ(remaining(), 20);
    EXPECT_TRUE(QFile::exists(AppLog::sink()->file()));
    EXPECT_TRUE(QFile::exists(QDir(logsDir()).filePath(old(18))));
    EXPECT_FALSE(QFile::exists(QDir(logsDir()).filePath(old(19))));
    EXPECT_TRUE(QFile::exists(QDir(logsDir()).filePath(u"notes.txt"_s)));
    EXPECT_TRUE(QDir(QDir(logsDir()).filePath(u"session-folder"_s)).exists());
}

TEST_F(PruneTest, YoungFilesAndFilesExactlyFourteenDaysOldStay)
{
    constexpr qint64 day = 24LL * 60 * 60 * 1000;
    // Ages rise in steps of eight hours, up to nine days and eight hours at index 28; index 29 is
    // exactly fourteen days. Ten files are beyond the newest twenty, but none is past the limit.
    for (int i = 0; i < 30; ++i)
        makeFile(old(i), i == 29 ? 14 * day : i * day / 3);
    AppLog::pruneOld(logsDir(), now);
    EXPECT_EQ(remaining(), 30);
    // One millisecond past the limit makes this the oldest file and the single one to meet both
    // conditions.
    makeFile(old(28), 14 * day + 1);
    AppLog::pruneOld(logsDir(), now);
    EXPECT_EQ(remaining(), 29);
}

} // namespace
