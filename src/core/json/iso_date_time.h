#pragma once
#include "core/json/json_view.h"

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace orv {

// What a time without "Z" or an offset means: the services differ per feature.
enum class ZonelessTime { Local, Utc };

// An ISO-8601 date and time ("2025-03-01", "2025-03-01T08:30",
// "2025-03-01 08:30:00.123456789+03:00", "+0300", basic forms too; any number
// of fraction digits, kept to the millisecond). With a zone the result is in
// UTC; without one it is read as `zoneless` says. None when the text is not one.
std::optional<QDateTime> parseIsoDateTime(QStringView text, ZonelessTime zoneless = ZonelessTime::Local);

// A required date-time text of an answer: a missing, null or non-text value
// and a text that does not parse both throw JsonFormatError naming the path.
QDateTime readIsoDateTime(const JsonView& value, ZonelessTime zoneless);

} // namespace orv
