/*
 * Carries records from each Logger to the hub's one stream, with a detour for those logged while
 * holding is on. Logger::log() fills in a record and publish() filters, stamps and then holds or
 * numbers it. Releasing sends held records through publish() again, so they meet the level in
 * force at that time.
 */
#include "core/logging/logger.h"

#include "core/logging/held_records.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace orv {

QString logLevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Fine: return QStringLiteral("FINE");
    case LogLevel::Info: return QStringLiteral("INFO");
    case LogLevel::Warning: return QStringLiteral("WARNING");
    case LogLevel::Severe: return QStringLiteral("SEVERE");
    }
    return QStringLiteral("INFO");
}

namespace {

struct HeldRecords {
    std::atomic<bool> holding = false;
    std::mutex mutex;
    std::vector<LogRecord> records;
};

HeldRecords& held()
{
    static HeldRecords h;
    return h;
}

// Set on the thread that passes the held records on, which publishes them.
thread_local bool passingOn = false;

} // namespace

void holdLogRecords() { held().holding = true; }

void releaseHeldLogRecords()
{
    // Records another thread logs meanwhile are held behind these, and
    // passed on in the next round.
    passingOn = true;
    for (;;) {
        std::vector<LogRecord> records;
        {
            const std::scoped_lock lock(held().mutex);
            // Holding ends under the same lock that found the list empty, so no record can slip in
            // between and be left behind.
            if (held().records.empty()) {
                held().holding = false;
                break;
            }
            records.swap(held().records);
        }
        for (LogRecord& record : records)
            LogHub::instance().publish(std::move(record));
    }
    passingOn = false;
}

LogHub& LogHub::instance()
{
    static LogHub hub;
    return hub;
}

void LogHub::publish(LogRecord record)
{
    if (static_cast<int>(record.level) < static_cast<int>(level_))
        return;
    // Stamped before holding, so a held record keeps the time it was logged.
    if (!record.time.isValid())
        record.time = now_ ? now_() : QDateTime::currentDateTime();
    if (auto& h = held(); h.holding && !passingOn) {
        const std::scoped_lock lock(h.mutex);
        // Asked again under the lock, because a release may have ended holding since the first
        // test.
        if (h.holding) {
            h.records.push_back(std::move(record));
            return;
        }
    }
    // Held records get their number when passed on, not when logged.
    record.sequence = ++sequence_;
    records_.add(record);
}

void Logger::log(LogLevel level, const QString& message, std::optional<QString> error,
                 std::optional<QString> stack) const
{
    LogRecord r;
    r.level = level;
    r.message = message;
    r.loggerName = name_;
    r.error = std::move(error);
    r.stackTrace = std::move(stack);
    LogHub::instance().publish(std::move(r));
}

} // namespace orv
