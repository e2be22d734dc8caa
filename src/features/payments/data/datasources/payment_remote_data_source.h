#pragma once
#include "features/payments/data/models/payment_summary_model.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <expected>

namespace orv {

class HttpClient;

// The clinic's payment summary route. A transport error comes back as the
// error; a malformed answer throws JsonFormatError.
class PaymentRemoteDataSource {
public:
    virtual ~PaymentRemoteDataSource() = default;
    virtual QCoro::Task<std::expected<PaymentSummaryModel, HttpError>> fetchSummary(qint64 clinicId, QString day) = 0;
};

class PaymentRemoteDataSourceImpl final : public PaymentRemoteDataSource {
public:
    explicit PaymentRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}
    QCoro::Task<std::expected<PaymentSummaryModel, HttpError>> fetchSummary(qint64 clinicId, QString day) override;

private:
    HttpClient* http_;
};

} // namespace orv
