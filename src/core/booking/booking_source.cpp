/*
 * Converts a booking source to and from its wire text; matching is case-sensitive, so "Walk_in"
 * gives none.
 */
#include "core/booking/booking_source.h"

namespace orv {

QString bookingSourceWireText(BookingSource source)
{
    return source == BookingSource::walkIn ? QStringLiteral("walk_in") : QStringLiteral("reservation");
}

std::optional<BookingSource> bookingSourceFromApi(const std::optional<QString>& text)
{
    // An empty optional compares unequal to both texts and so falls through to none.
    if (text == QLatin1String("walk_in"))
        return BookingSource::walkIn;
    if (text == QLatin1String("reservation"))
        return BookingSource::reservation;
    return std::nullopt;
}

} // namespace orv
