#pragma once
#include "features/payments/data/models/payment_summary_model.h"
#include "features/payments/domain/entities/payment_summary.h"

namespace orv {

namespace PaymentSummaryModelMapper {
// The day is dropped: the summary is always asked for one day.
PaymentSummary toEntity(const PaymentSummaryModel& model);
} // namespace PaymentSummaryModelMapper

} // namespace orv
