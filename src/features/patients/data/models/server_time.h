#pragma once
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace orv {

// An ISO-8601 date and time ("2025-03-01", "2025-03-01T08:30",
// "2025-03-01 08:30:00.123+03:00", basic forms too). With a zone the result
// is in UTC; without one it is a local time. None when the text is not one.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// The service's times: without a zone they are UTC. Throws JsonFormatError
// naming `field` when the text is not a time.
QDateTime parseServerDateTime(const QString& text, const QString& field);
// The same for an optional field: absent, or not a time, gives none.
std::optional<QDateTime> tryParseServerDateTime(const std::optional<QString>& text);
// Patient rows and dates of birth: no zone rule, so a plain date is local
// midnight; absent or not a time gives none.
std::optional<QDateTime> parseLenientDateTime(const std::optional<QString>& text);

// UTC with milliseconds and "Z", as the service takes times.
QString toServerTime(const QDateTime& time);

} // namespace orv
