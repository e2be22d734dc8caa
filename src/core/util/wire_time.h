#pragma once
#include "core/json/service_time.h"

#include <QDateTime>

namespace orv {

WireInstant wireInstantFrom(const QDateTime& time);
// In the local zone, for display (milliseconds).
QDateTime toLocalDateTime(WireInstant instant);

} // namespace orv
