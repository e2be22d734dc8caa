#pragma once
#include "core/logging/logger.h"

#include "support/qstring_printer.h"

#include <QStringList>

namespace orv::test {

// Collects the records of one logger (every logger when the name is empty)
// while it lives.
class LogCapture {
public:
    explicit LogCapture(QString loggerName = {}) : name_(std::move(loggerName))
    {
        sub_ = LogHub::instance().records().listen([this](const LogRecord& r) {
            if (name_.isEmpty() || r.loggerName == name_)
                records.append(r);
        });
    }

    QStringList messages(std::optional<LogLevel> level = {}) const
    {
        QStringList out;
        for (const auto& r : records) {
            if (!level || r.level == *level)
                out.append(r.message);
        }
        return out;
    }

    void clear() { records.clear(); }

    QList<LogRecord> records;

private:
    QString name_;
    Subscription sub_;
};

} // namespace orv::test
