/*
 * Declares the one-way step from the service's booking model to the domain entity.
 */
#pragma once
#include "features/reservations/data/models/reservation_model.h"
#include "features/reservations/domain/entities/reservation.h"

namespace orv {

namespace ReservationModelMapper {
Reservation toEntity(const ReservationModel& model);
}

} // namespace orv
