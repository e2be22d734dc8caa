#pragma once
#include "features/payments/data/datasources/payment_remote_data_source.h"
#include "features/payments/domain/repositories/payment_repository.h"

#include <memory>

namespace orv {

class ClinicPreferencesService;

// Without a selected clinic nothing is sent ("NO_CLINIC_SELECTED"); a
// transport error is mapped, a malformed answer is "invalid_response".
class PaymentRepositoryImpl final : public PaymentRepository {
public:
    PaymentRepositoryImpl(std::shared_ptr<PaymentRemoteDataSource> remote,
                          std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences)) {}

    QCoro::Task<Result<PaymentSummary>> getSummary(QString day) override;

private:
    std::shared_ptr<PaymentRemoteDataSource> remote_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
