#include "features/payments/data/repositories/payment_repository_impl.h"

#include "features/payments/data/mappers/payment_summary_mapper.h"

#include "core/error/clinic_request_guard.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

QCoro::Task<Result<PaymentSummary>> PaymentRepositoryImpl::getSummary(QString day)
{
    const auto clinic = preferences_->getClinicId();
    // The request holds its source, so the repository may go before the answer.
    auto request = [remote = remote_, day](qint64 id) { return remote->fetchSummary(id, day); };
    auto model = co_await guardClinicRequest<PaymentSummaryModel>(clinic, std::move(request));
    if (!model)
        co_return fail(model.error());
    co_return PaymentSummaryModelMapper::toEntity(*model);
}

} // namespace orv
