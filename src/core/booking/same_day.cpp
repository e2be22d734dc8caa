/*
 * Compares the calendar dates alone: 23:59 and 00:01 the next day differ.
 */
#include "core/booking/same_day.h"

namespace orv {

bool reservationSameDay(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

} // namespace orv
