#pragma once
#include <QDateTime>

namespace orv {

// Same year, month and day, each value read in its own time zone (no
// conversion between the two); the time of day plays no part.
bool reservationSameDay(const QDateTime& a, const QDateTime& b);

} // namespace orv
