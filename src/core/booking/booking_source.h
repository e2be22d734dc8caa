#pragma once
#include <QString>

#include <optional>

namespace orv {

// How a booking was made: the queue's walk-ins, or booked ahead on the
// reservations tab.
enum class BookingSource { walkIn, reservation };

// "walk_in" / "reservation".
QString bookingSourceWireText(BookingSource source);
// Exact: any other text, or none, gives none.
std::optional<BookingSource> bookingSourceFromApi(const std::optional<QString>& text);

} // namespace orv
