#include "features/reservations/data/mappers/reservation_mappers.h"

namespace orv {

Reservation ReservationModelMapper::toEntity(const ReservationModel& m)
{
    return Reservation{m.id,     m.date,  m.bookingOrder, m.fullName, m.phone, m.age, m.gender,
                       m.notes, ReservationStatusText::fromString(m.state), m.patient};
}

Reservation reservationFromQueueEntry(const QueueEntry& e)
{
    static_assert(int(QueueEntryState::cancelled) == int(ReservationStatus::cancelled));
    return Reservation{e.id,    e.date,   e.bookingOrder, e.fullName, e.phone, e.age, e.gender,
                       e.notes, ReservationStatus(int(e.state)), e.patientId};
}

} // namespace orv
