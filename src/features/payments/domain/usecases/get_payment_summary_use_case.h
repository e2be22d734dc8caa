/*
 * Gives callers one call for a day's payment summary, passing the repository's result back
 * unchanged.
 */
#pragma once
#include "features/payments/domain/repositories/payment_repository.h"

#include <memory>

namespace orv {

class GetPaymentSummaryUseCase {
public:
    explicit GetPaymentSummaryUseCase(std::shared_ptr<PaymentRepository> repository)
        : repository_(std::move(repository)) {}
    virtual ~GetPaymentSummaryUseCase() = default;

    virtual QCoro::Task<Result<PaymentSummary>> call(QString day)
    {
        // The coroutine's own reference keeps the repository alive if the use case goes before the
        // answer.
        auto repository = repository_;
        co_return co_await repository->getSummary(std::move(day));
    }

private:
    std::shared_ptr<PaymentRepository> repository_;
};

} // namespace orv
