/*
 * Turns each prescription action into one HTTP request and its JSON answer into models. Actions
 * that answer with a single prescription go through postForOne() or patchForOne(), and both leave
 * the result to one(). Listing and sending handle their answers themselves. No answer is kept
 * between calls, so callers work with the model they get back.
 */
#include "features/prescribing/data/datasources/prescription_remote_data_source.h"

#include "core/error/idempotency_keys.h"
#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

namespace {

// Creating and updating share this shape: an object whose "line_items" holds the given array.
Json lineItemsBody(Json lineItems)
{
    Json body = Json::object();
    body["line_items"] = std::move(lineItems);
    return body;
}

// Takes the result by value, so the JSON stays alive while the view on it is read. A failed
// request is passed on unparsed.
std::expected<PrescriptionModel, HttpError> one(HttpResult result)
{
    if (!result)
        return std::unexpected(std::move(result.error()));
    return PrescriptionModel::fromJson(JsonView(result->data));
}

} // namespace

PrescriptionRemoteDataSource::Answer<QList<PrescriptionModel>>
PrescriptionRemoteDataSourceImpl::fetchForPatient(qint64 clinicId, qint64 patientId)
{
    QString path = ApiEndpoints::patientPrescriptions(clinicId, patientId);
    auto result = co_await http_->get(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    QList<PrescriptionModel> out;
    // The models keep the order of the answer, and an empty array gives an empty list, not an
    // error. One malformed item throws out of the whole call, so there is no partial list.
    for (const JsonView& item : JsonView(result->data).array())
        out.append(PrescriptionModel::fromJson(item));
    co_return out;
}

// The parameters are values because the coroutine goes on after its caller has returned;
// references to the caller's temporaries would dangle.
PrescriptionRemoteDataSource::Answer<PrescriptionModel>
PrescriptionRemoteDataSourceImpl::postForOne(QString path, RequestBody body, QString idempotencyKey)
{
    RequestOptions options = withIdempotencyKey(idempotencyKey);
    auto result = co_await http_->post(std::move(path), std::move(body), std::move(options));
    co_return one(std::move(result));
}

PrescriptionRemoteDataSource::Answer<PrescriptionModel>
PrescriptionRemoteDataSourceImpl::patchForOne(QString path, RequestBody body)
{
    auto result = co_await http_->patch(std::move(path), std::move(body));
    co_return one(std::move(result));
}

PrescriptionRemoteDataSource::Answer<PrescriptionModel>
PrescriptionRemoteDataSourceImpl::create(qint64 clinicId, qint64 patientId, qint64 visitId, Json lineItems,
                                         QString idempotencyKey)
{
    // Not a coroutine itself: it hands on the task of postForOne(), which owns the moved
    // arguments.
    return postForOne(ApiEndpoints::visitPrescriptions(clinicId, patientId, visitId),
                      lineItemsBody(std::move(lineItems)), std::move(idempotencyKey));
}

PrescriptionRemoteDataSource::Answer<PrescriptionModel>
PrescriptionRemoteDataSourceImpl::update(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId,
                                         Json lineItems)
{
    return patchForOne(ApiEndpoints::visitPrescription(clinicId, patientId, visitId, prescriptionId),
                       lineItemsBody(std::move(lineItems)));
}

PrescriptionRemoteDataSource::Answer<PrescriptionModel>
PrescriptionRemoteDataSourceImpl::sign(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId,
                                       QString idempotencyKey)
{
    // The ids in the path say all there is to say, so the body stays empty.
    return postForOne(ApiEndpoints::visitPrescriptionSign(clinicId, patientId, visitId, prescriptionId), {},
                      std::move(idempotencyKey));
}

PrescriptionRemoteDataSource::Answer<PrescriptionModel>
PrescriptionRemoteDataSourceImpl::revoke(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId)
{
    // Takes no idempotency key from its caller, unlike create() and sign(), and leaves the
    // parameter at its default.
    return postForOne(ApiEndpoints::visitPrescriptionRevoke(clinicId, patientId, visitId, prescriptionId), {});
}

PrescriptionRemoteDataSource::Answer<void>
PrescriptionRemoteDataSourceImpl::send(qint64 clinicId, qint64 patientId, qint64 visitId, qint64 prescriptionId)
{
    QString path = ApiEndpoints::visitPrescriptionSend(clinicId, patientId, visitId, prescriptionId);
    // Does not use postForOne(), which would try to parse a prescription from the answer.
    auto result = co_await http_->post(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return {};
}

} // namespace orv
