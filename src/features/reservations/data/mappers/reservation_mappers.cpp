/*
 * Copies a parsed booking into the domain entity, turning the state text into a status and
 * dropping fields the entity lacks.
 */
#include "features/reservations/data/mappers/reservation_mappers.h"

namespace orv {

Reservation ReservationModelMapper::toEntity(const ReservationModel& m)
{
    return Reservation{m.id,     m.date,  m.bookingOrder, m.fullName, m.phone, m.age, m.gender,
                       m.notes, ReservationStatusText::fromString(m.state), m.patient};
}

} // namespace orv
