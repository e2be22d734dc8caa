/*
 * Sends the drug search as a GET and the interaction check as a POST, then hands the answer's JSON
 * to the model parsers. A transport error is returned before parsing starts, while an exception
 * from a parser reaches the caller when it awaits the task.
 */
#include "features/medicine/data/datasources/medicine_remote_data_source.h"

#include "core/l10n/digit_localization.h"
#include "core/network/http_client.h"

namespace orv {

QCoro::Task<std::expected<QList<MedicineModel>, HttpError>> MedicineRemoteDataSourceImpl::autocomplete(QString query)
{
    RequestOptions options;
    options.query.append({QStringLiteral("q"), latinizeDigits(query)});
    QString path = QStringLiteral("/medicine/autocomplete/");
    auto result = co_await http_->get(std::move(path), std::move(options));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return medicineResultsFromJson(result->data);
}

QCoro::Task<std::expected<DrugInteractionAnswer, HttpError>>
MedicineRemoteDataSourceImpl::checkInteractions(QList<qint64> drugIds)
{
    Json body = Json::object();
    // Set before the loop so that an empty id list still sends "drug_ids" as an empty array
    // instead of leaving the key out.
    body["drug_ids"] = Json::array();
    for (const qint64 id : drugIds)
        body["drug_ids"].push_back(id);
    QString path = QStringLiteral("/medicine/ddi/");
    RequestBody request = std::move(body);
    auto result = co_await http_->post(std::move(path), std::move(request));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return drugInteractionAnswerFromJson(result->data);
}

} // namespace orv
