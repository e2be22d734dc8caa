#pragma once
#include "features/prescribing/data/models/prescription_model.h"
#include "features/prescribing/domain/entities/prescription.h"

#include <QDateTime>

#include <optional>

namespace orv {

namespace PrescriptionLineItemModelMapper {
PrescriptionLineItem toEntity(const PrescriptionLineItemModel& model);
}
namespace PrescriptionModelMapper {
// Throws JsonFormatError when "created_at" is not a date-time; the other
// times are dropped when they do not read.
Prescription toEntity(const PrescriptionModel& model);
} // namespace PrescriptionModelMapper

} // namespace orv
