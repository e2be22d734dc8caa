#pragma once
#include "core/async/subscription.h"
#include "core/logging/file_log_sink.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <optional>

namespace orv {

class Clock;

// Where the session log lives and what it reads; the composition root
// passes the real ones, tests a temporary folder and a fixed clock.
struct AppLogEnvironment {
    // The application-support folder; its "logs" folder holds the files.
    std::function<QString()> applicationSupportFolder;
    // The stored verbose switch (AppLog::kVerboseKey; none when not stored)
    // and how a new value is stored (false when the store refused it).
    std::function<std::optional<bool>()> readVerbose;
    std::function<QCoro::Task<bool>(bool)> storeVerbose;
    // None: the process's installed time (core/time/process_time.h).
    const Clock* clock = nullptr;
    // The header's "os:" and "locale:" texts; the platform's when empty.
    QString osText;
    QString localeTag;
};

// The session log: one file per run in "<application-support>/logs",
// header, every record of every logger, and a footer on a clean shutdown.
// Process-wide; init() never fails to its caller.
class AppLog {
public:
    // The preference that holds the verbose switch.
    static inline const QString kVerboseKey = QStringLiteral("verboseLogging");
    static constexpr int kKeptFiles = 20;
    static constexpr qint64 kMaxAgeMs = 14LL * 24 * 60 * 60 * 1000;

    static void init(AppLogEnvironment environment);
    static void writeSessionHeader(const QString& version);
    static void writeSessionFooter();

    // Applies at once; completes with whether it was stored. A value the
    // store refused is taken back, so the flag never differs from what the
    // next start reads.
    static QCoro::Task<bool> setVerbose(bool on);
    static bool verbose();

    static std::optional<QString> logsDirectory();
    static const FileLogSink* sink();

    // "session-YYYY-MM-DD_HH-MM-SS.log" for a local time; the n-th run
    // started within that second (from 2) adds "-n" before ".log".
    static QString fileNameFor(const QDateTime& localTime);
    static QString fileNameFor(const QDateTime& localTime, int run);
    // Creates the run's new file in the folder and gives its path; throws
    // std::runtime_error when none can be made.
    static QString createSessionFile(const QString& folder, const QDateTime& localTime);
    static constexpr int kMaxRunsPerSecond = 100;
    // Keeps the newest kKeptFiles "session-" files and deletes older ones
    // only once they are more than kMaxAgeMs old.
    static void pruneOld(const QString& folder, const QDateTime& now);

    // Stops routing records and forgets the sink (tests, orderly exit).
    static void close();
};

} // namespace orv
