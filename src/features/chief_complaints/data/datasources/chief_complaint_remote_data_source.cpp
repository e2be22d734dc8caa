/*
 * Gets one clinic's complaints over HTTP and parses the answer into models.
 */
#include "features/chief_complaints/data/datasources/chief_complaint_remote_data_source.h"

#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

QCoro::Task<std::expected<QList<ChiefComplaintModel>, HttpError>>
ChiefComplaintRemoteDataSourceImpl::getChiefComplaints(qint64 clinicId)
{
    auto result = co_await http_->get(ApiEndpoints::chiefComplaints(clinicId));
    // Returns before result->data is read, so parsing, and a JsonFormatError from it, happens only
    // after a successful request.
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return ChiefComplaintModel::listFromJson(JsonView(result->data));
}

} // namespace orv
