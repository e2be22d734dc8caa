#include "core/logging/logger.h"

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

LogHub& LogHub::instance()
{
    static LogHub hub;
    return hub;
}

void LogHub::publish(LogRecord record)
{
    if (static_cast<int>(record.level) < static_cast<int>(level_))
        return;
    record.sequence = ++sequence_;
    if (!record.time.isValid())
        record.time = now_ ? now_() : QDateTime::currentDateTime();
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
