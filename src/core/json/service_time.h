#pragma once
// The one reader of the service's times. With "Z" or an offset a text is that
// instant; without a zone it is UTC, as the service keeps its times; a date
// alone is midnight UTC of that day, so its UTC date is the day that was
// sent. Every model reads its times here; the screens show the local day of
// the instant (DateTimeLocalization).
#include "core/json/json_view.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

namespace orv {

// An instant as the service writes it, to the microsecond (QDateTime keeps
// only milliseconds). Adding a duration is elapsed time, so a day added
// across a daylight-saving change is still 86 400 s.
using WireInstant = std::chrono::sys_time<std::chrono::microseconds>;

// ISO 8601, extended or basic ("2025-03-01", "2025-03-01T08:30",
// "2025-03-01 08:30:00.123456+03:00", "20250301T083000+0300"); fraction
// digits beyond the microsecond are dropped. None when the text is not one.
std::optional<WireInstant> parseServiceInstant(QStringView text);
// The same instant in UTC, to the millisecond.
std::optional<QDateTime> parseServiceTime(QStringView text);
// An optional field read tolerantly: absent, or not a time, gives none.
std::optional<QDateTime> parseServiceTime(const std::optional<QString>& text);

// A text that is not a time. A JsonFormatError, so every reader's failure
// maps to an invalid answer; kept apart for callers that count the two.
class DateTimeFormatError : public JsonFormatError {
public:
    DateTimeFormatError(const QString& path, const QString& text);
};

// A required time of an answer: missing, null or not a text throws
// JsonFormatError, a text that is not a time DateTimeFormatError.
QDateTime readServiceTime(const JsonView& value);
// Missing or null gives none; a text that is not a time still throws.
std::optional<QDateTime> readOptServiceTime(const JsonView& value);

// UTC with milliseconds and "Z", as the service takes times.
QString toServiceTime(const QDateTime& time);

} // namespace orv
