/*
 * Turns the lab and lab test models read from the service into domain entities, through static
 * functions that keep no state.
 */
#pragma once
#include "features/lab_referrals/data/models/lab_model.h"
#include "features/lab_referrals/data/models/lab_test_model.h"
#include "features/lab_referrals/domain/entities/lab.h"
#include "features/lab_referrals/domain/entities/lab_test.h"

namespace orv {

struct LabModelMapper {
    // The phone stays in the model.
    static Lab toEntity(const LabModel& model);
};

struct LabTestModelMapper {
    static LabTest toEntity(const LabTestModel& model);
};

} // namespace orv
