#pragma once
#include "core/logging/logger.h"

#include <QString>

namespace orv {

// Appends to the run's log file: every write opens, appends UTF-8 and
// closes, so an entry is on disk when the call returns. Write errors are
// swallowed (the entry is lost; the next write tries again).
class FileLogSink {
public:
    explicit FileLogSink(QString file) : file_(std::move(file)) {}

    const QString& file() const { return file_; }

    void write(const LogRecord& record) const { writeRaw(format(record)); }
    void writeRaw(const QString& text) const;

    // One entry: the record line, then the indented error and stack lines.
    static QString format(const LogRecord& record);

private:
    QString file_;
};

} // namespace orv
