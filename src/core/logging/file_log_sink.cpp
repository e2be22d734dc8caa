/*
 * Lays a log record out as text and appends it to the sink's file; the inline write() chains the
 * two steps.
 */
#include "core/logging/file_log_sink.h"

#include <QFile>

namespace orv {

void FileLogSink::writeRaw(const QString& text) const
{
    QFile out(file_);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    out.write(text.toUtf8());
    out.close();
}

QString FileLogSink::format(const LogRecord& record)
{
    QString entry;
    QString message = record.message;
    // A leading line break goes ahead of the time stamp, so "\nStart" gives a blank line and then
    // a complete record line.
    if (message.startsWith(u'\n')) {
        message.remove(0, 1);
        entry += u'\n';
    }
    // Seven is the length of "WARNING", so shorter level names are padded to it.
    entry += record.time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + u' '
             + logLevelName(record.level).leftJustified(7, u' ', true) + QStringLiteral(" [")
             + (record.loggerName.isEmpty() ? QStringLiteral("-") : record.loggerName) + QStringLiteral("] ")
             + message + u'\n';
    if (record.error)
        entry += QStringLiteral("    error: ") + *record.error + u'\n';
    if (record.stackTrace) {
        for (const QString& line : record.stackTrace->split(u'\n')) {
            if (!line.trimmed().isEmpty())
                entry += QStringLiteral("    ") + line + u'\n';
        }
    }
    return entry;
}

} // namespace orv
