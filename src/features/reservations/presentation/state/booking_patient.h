#pragma once
#include "features/reservations/presentation/state/reservation_bloc.h"

#include <memory>

namespace orv {

class CreatePatientUseCase;

// The holder's patient creation, through the patients feature.
CreateBookingPatient bookingPatientsVia(std::shared_ptr<CreatePatientUseCase> createPatient);

} // namespace orv
