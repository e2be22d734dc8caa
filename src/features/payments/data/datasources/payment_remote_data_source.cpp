/*
 * Asks the service for one clinic's summary of one day and parses the answer's body.
 */
#include "features/payments/data/datasources/payment_remote_data_source.h"

#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

QCoro::Task<std::expected<PaymentSummaryModel, HttpError>> PaymentRemoteDataSourceImpl::fetchSummary(qint64 clinicId,
                                                                                                     QString day)
{
    QString path = ApiEndpoints::paymentSummary(clinicId, day);
    auto answer = co_await http_->get(std::move(path));
    // The error is handed on as it came, since the repository's guarded request turns it into a
    // failure.
    if (!answer)
        co_return std::unexpected(std::move(answer.error()));
    co_return PaymentSummaryModel::fromJson(answer->data);
}

} // namespace orv
