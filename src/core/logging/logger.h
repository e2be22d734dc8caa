#pragma once
#include "core/async/stream.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace orv {

enum class LogLevel { Fine = 500, Info = 800, Warning = 900, Severe = 1000 };

QString logLevelName(LogLevel level);

struct LogRecord {
    LogLevel level = LogLevel::Info;
    QString message;
    QString loggerName; // empty for the root logger
    QDateTime time;     // local time of creation
    std::optional<QString> error;
    std::optional<QString> stackTrace;
    quint64 sequence = 0;
};

// The root of all loggers: one ordered stream of every record.
class LogHub {
public:
    static LogHub& instance();

    Stream<LogRecord> records() const { return records_.stream(); }
    void publish(LogRecord record);

    // Records below this level are dropped before they reach the stream.
    void setLevel(LogLevel level) { level_ = level; }
    LogLevel level() const { return level_; }

    // Tests may pin the time records carry.
    void setTimeSource(std::function<QDateTime()> now) { now_ = std::move(now); }

private:
    StreamController<LogRecord> records_;
    LogLevel level_ = LogLevel::Fine;
    quint64 sequence_ = 0;
    std::function<QDateTime()> now_;
};

class Logger {
public:
    explicit Logger(QString name) : name_(std::move(name)) {}

    const QString& name() const { return name_; }

    void log(LogLevel level, const QString& message, std::optional<QString> error = {},
             std::optional<QString> stack = {}) const;
    void fine(const QString& m) const { log(LogLevel::Fine, m); }
    void info(const QString& m) const { log(LogLevel::Info, m); }
    void warning(const QString& m, std::optional<QString> error = {}, std::optional<QString> stack = {}) const
    {
        log(LogLevel::Warning, m, std::move(error), std::move(stack));
    }
    void severe(const QString& m, std::optional<QString> error = {}, std::optional<QString> stack = {}) const
    {
        log(LogLevel::Severe, m, std::move(error), std::move(stack));
    }

private:
    QString name_;
};

} // namespace orv
