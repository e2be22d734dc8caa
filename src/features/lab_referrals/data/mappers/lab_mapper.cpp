/*
 * Builds lab entities by position, so the argument order must match the entities' own.
 */
#include "features/lab_referrals/data/mappers/lab_mapper.h"

namespace orv {

Lab LabModelMapper::toEntity(const LabModel& model) { return Lab{model.id, model.name}; }

LabTest LabTestModelMapper::toEntity(const LabTestModel& model) { return LabTest{model.id, model.name, model.code}; }

} // namespace orv
