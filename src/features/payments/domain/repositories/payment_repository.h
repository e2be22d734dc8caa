#pragma once
#include "features/payments/domain/entities/payment_summary.h"

#include "core/error/result.h"

#include <QCoroTask>
#include <QString>

namespace orv {

class PaymentRepository {
public:
    virtual ~PaymentRepository() = default;
    // The selected clinic's summary of a "yyyy-MM-dd" day.
    virtual QCoro::Task<Result<PaymentSummary>> getSummary(QString day) = 0;
};

} // namespace orv
