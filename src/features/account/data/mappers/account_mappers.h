/*
 * Conversions from the models of the account answer to the domain entities, one for each level of
 * nesting.
 */
#pragma once
#include "features/account/data/models/account_model.h"
#include "features/account/domain/entities/account.h"

namespace orv {

namespace DoctorModelMapper {
Doctor toEntity(const DoctorModel& model);
}
namespace ClinicModelMapper {
Clinic toEntity(const ClinicModel& model);
}
namespace AccountModelMapper {
Account toEntity(const AccountModel& model);
}

} // namespace orv
