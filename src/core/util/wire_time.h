#pragma once
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace orv {

// An instant as the service writes it, to the microsecond (QDateTime keeps
// only milliseconds). Adding a duration is elapsed time, so a day added
// across a daylight-saving change is still 86 400 s.
using WireInstant = std::chrono::sys_time<std::chrono::microseconds>;

// An ISO 8601 date or date-time: with "Z" or an offset it is that instant; a
// text without a zone is a local time. Fractions are kept to the
// microsecond. Empty or unparsable text gives none.
std::optional<WireInstant> parseWireInstant(const QString& text);

WireInstant wireInstantFrom(const QDateTime& time);
// In the local zone, for display (milliseconds).
QDateTime toLocalDateTime(WireInstant instant);

} // namespace orv
