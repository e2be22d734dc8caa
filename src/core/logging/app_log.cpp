/*
 * Keeps one logging state for the process and writes the log hub's records to a file of this
 * session. init() settles the folder, the verbosity and the file, and only then listens for
 * records. writeSessionHeader() comes after it, since it also releases the records held until
 * then. A failure in init() is printed to stderr and not passed on, so the functions that write
 * check for a sink first.
 */
#include "core/logging/app_log.h"

#include "core/logging/held_records.h"
#include "core/time/process_time.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QSysInfo>
#include <QtDebug>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace orv {
namespace {

// The sink is empty until a session file exists. verboseAtStart keeps the value read by init() for
// the header, whatever setVerbose() has changed since.
struct AppLogState {
    std::optional<FileLogSink> sink;
    std::optional<QString> logsDirectory;
    bool verbose = false;
    bool verboseAtStart = false;
    std::function<QCoro::Task<bool>(bool)> storeVerbose;
    const Clock* clock = nullptr;
    QString osText;
    QString localeTag;
    Subscription records;
};

AppLogState& state()
{
    // Built on first use, so verbose() answers false and localNow() falls back to the process
    // clock even before init().
    static AppLogState s;
    return s;
}

QDateTime localNow()
{
    const Clock* clock = state().clock ? state().clock : &processClock();
    return clock->now().toLocalTime();
}

QString secondsText(const QDateTime& t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

[[noreturn]] void fail(const QString& why) { throw std::runtime_error(why.toStdString()); }

} // namespace

QString AppLog::fileNameFor(const QDateTime& localTime)
{
    return QStringLiteral("session-") + localTime.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"))
           + QStringLiteral(".log");
}

QString AppLog::fileNameFor(const QDateTime& localTime, int run)
{
    // The first run of a second has the plain name; the second ends in "-2.log".
    if (run <= 1)
        return fileNameFor(localTime);
    return QStringLiteral("session-") + localTime.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) + u'-'
           + QString::number(run) + QStringLiteral(".log");
}

QString AppLog::createSessionFile(const QString& folder, const QDateTime& localTime)
{
    // A second start within the same second gets a file of its own: each
    // run's lines stay apart.
    for (int run = 1; run <= kMaxRunsPerSecond; ++run) {
        const QString file = QDir(folder).filePath(fileNameFor(localTime, run));
        QFile touch(file);
        // NewOnly checks and creates in one step, so two processes starting together cannot both
        // take the same name.
        if (touch.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            touch.close();
            return file;
        }
        // If the file exists, the name was merely taken and the next number is tried. If not, the
        // folder itself refuses, and more numbers would not help.
        if (!touch.exists())
            fail(QStringLiteral("cannot create ") + file + QStringLiteral(": ") + touch.errorString());
    }
    fail(QStringLiteral("cannot create a session file in ") + folder);
}

void AppLog::init(AppLogEnvironment env)
{
    auto& s = state();
    // These fields are filled before anything can fail, so the clock and setVerbose() work even
    // without a log file.
    s.clock = env.clock;
    s.storeVerbose = std::move(env.storeVerbose);
    s.osText = env.osText.isEmpty() ? QSysInfo::productType() + u' ' + QSysInfo::prettyProductName() + QStringLiteral(" (")
                                          + QSysInfo::kernelVersion() + u')'
                                    : env.osText;
    // Turns a system name such as en_US into the tag en-US.
    s.localeTag = env.localeTag.isEmpty() ? QLocale::system().name().replace(u'_', u'-') : env.localeTag;
    try {
        const QString support = env.applicationSupportFolder
                                    ? env.applicationSupportFolder()
                                    : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (support.isEmpty())
            fail(QStringLiteral("no application-support folder"));
        const QString folder = QDir(support).filePath(QStringLiteral("logs"));
        if (!QDir().mkpath(folder))
            fail(QStringLiteral("cannot create ") + folder);
        // Set as soon as the folder exists, so logsDirectory() still answers if a later step
        // fails.
        s.logsDirectory = folder;

        if (!env.readVerbose)
            fail(QStringLiteral("no preference store"));
        s.verbose = env.readVerbose().value_or(false);
        s.verboseAtStart = s.verbose;

        s.sink.emplace(createSessionFile(folder, localNow()));

        LogHub::instance().setLevel(LogLevel::Fine);
        s.records = LogHub::instance().records().listen([](const LogRecord& record) {
            if (state().sink)
                state().sink->write(record);
        });

        // Runs after the new file is created, so that file takes one of the kept places.
        pruneOld(folder, localNow());
    } catch (const std::exception& e) {
        // Not through the toolkit's messages, which may already lead to this log.
        std::fprintf(stderr, "AppLog.init failed: %s\n", e.what());
    }
}

void AppLog::writeSessionHeader(const QString& version)
{
    auto& s = state();
    // Without a sink the header is skipped, but the held records are still released below.
    if (s.sink)
        s.sink->writeRaw(QStringLiteral("=== SESSION START ") + secondsText(localNow()) + QStringLiteral(" ===\n")
                     + QStringLiteral("app_version: ") + version + u'\n' + QStringLiteral("os: ") + s.osText + u'\n'
                     + QStringLiteral("locale: ") + s.localeTag + u'\n' + QStringLiteral("verbose: ")
                     + (s.verboseAtStart ? QStringLiteral("true") : QStringLiteral("false")) + u'\n'
                     + QString(40, u'=') + u'\n');
    // What was logged before the file opened follows the header.
    releaseHeldLogRecords();
}

void AppLog::writeSessionFooter()
{
    if (state().sink)
        state().sink->writeRaw(QStringLiteral("=== CLEAN SHUTDOWN ") + secondsText(localNow()) + QStringLiteral(" ===\n"));
}

QCoro::Task<bool> AppLog::setVerbose(bool on)
{
    const bool before = state().verbose;
    // The switch applies before it is stored, so logging changes without waiting for the store.
    state().verbose = on;
    // The copy lives in the coroutine frame and stays valid during the wait, even if close()
    // clears the stored function.
    auto store = state().storeVerbose;
    if (!store)
        co_return true;
    auto storing = store(on);
    const bool stored = co_await std::move(storing);
    // Undone only if nobody changed it meanwhile. Going from false to true with a failed write
    // returns to false; if another call set false during the wait, that choice stands.
    if (!stored && state().verbose == on)
        state().verbose = before;
    co_return stored;
}

bool AppLog::verbose() { return state().verbose; }

std::optional<QString> AppLog::logsDirectory() { return state().logsDirectory; }

const FileLogSink* AppLog::sink() { return state().sink ? &*state().sink : nullptr; }

void AppLog::pruneOld(const QString& folder, const QDateTime& now)
{
    QFileInfoList files;
    // Only names starting with "session-" are candidates, so other files in the folder are left
    // alone.
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (info.fileName().startsWith(QStringLiteral("session-")))
            files.append(info);
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() > b.lastModified();
    });
    // With the newest first, a file goes only if it is both beyond the first kKeptFiles and older
    // than kMaxAgeMs; an old file among the newest stays.
    for (qsizetype i = kKeptFiles; i < files.size(); ++i) {
        if (files[i].lastModified().msecsTo(now) > kMaxAgeMs)
            QFile::remove(files[i].absoluteFilePath());
    }
}

void AppLog::close()
{
    auto& s = state();
    // Listening ends before the sink goes, so no record arrives while the file is being closed.
    s.records.cancel();
    s.sink.reset();
    s.logsDirectory.reset();
    s.verbose = false;
    s.verboseAtStart = false;
    s.storeVerbose = {};
    s.clock = nullptr;
}

} // namespace orv
