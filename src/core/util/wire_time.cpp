/*
 * Converts between QDateTime, which counts milliseconds, and the service's microsecond instants.
 */
#include "core/util/wire_time.h"

namespace orv {

WireInstant wireInstantFrom(const QDateTime& time)
{
    return WireInstant(std::chrono::microseconds(time.toMSecsSinceEpoch() * 1000));
}

QDateTime toLocalDateTime(WireInstant instant)
{
    // Floor keeps the order before 1970: -1 microsecond becomes -1 millisecond, where truncation
    // would give 0.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(instant.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
}

} // namespace orv
