/*
 * Fetches a patient's visits table over HTTP and turns the answer into rows, keeping the order of
 * the list.
 */
#include "features/active_visit/data/datasources/visits_table_remote_data_source.h"

#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

QList<VisitsTableRow> visitsTableRowsFromJson(const Json& answer)
{
    QList<VisitsTableRow> rows;
    for (const JsonView& item : JsonView(answer).array())
        rows.append(item.object().raw());
    return rows;
}

QCoro::Task<std::expected<QList<VisitsTableRow>, HttpError>>
VisitsTableRemoteDataSourceImpl::fetchTable(qint64 clinicId, qint64 patientId)
{
    QString path = ApiEndpoints::visitsTable(clinicId, patientId);
    auto result = co_await http_->get(std::move(path));
    // Transport errors return as values, while a JsonFormatError from the parsing below leaves
    // through the caller's co_await.
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return visitsTableRowsFromJson(result->data);
}

} // namespace orv
