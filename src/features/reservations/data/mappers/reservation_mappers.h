#pragma once
#include "features/reservations/data/models/reservation_model.h"
#include "features/reservations/domain/entities/reservation.h"

#include "core/booking/queue_entry.h"

namespace orv {

namespace ReservationModelMapper {
Reservation toEntity(const ReservationModel& model);
}

// A creation answers with a queue entry; the states match by position.
Reservation reservationFromQueueEntry(const QueueEntry& entry);

} // namespace orv
