/*
 * Turns queue operations into HTTP requests and their answers into models. Public methods take
 * their path from ApiEndpoints, build a body if the route needs one, and await send(), either
 * directly or through sendForEntry() when the answer is a single entry. A failed request leaves as
 * the HttpError it came with, before any parsing. An exception from fromJson is not caught, so it
 * surfaces where the caller awaits the task.
 */
#include "features/queue/data/datasources/queue_remote_data_source.h"

#include "core/error/idempotency_keys.h"
#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

namespace {

// Shared by pay() and refund(), so the body does not say which of the two it is; the route does.
// The amount goes out as given, with no range or sign check: 500 is sent as 500 for both.
Json moneyBody(qint64 amount, const QString& description, PaymentMethod method)
{
    Json body = Json::object();
    body["amount"] = amount;
    body["description"] = toStd(description);
    // The service gets the method's wire text, not the enum's number, so reordering the enum does
    // not change the request.
    body["payment_method"] = toStd(paymentMethodWireText(method));
    return body;
}

// Shared by arrive() and assignPatient(), whose requests differ in path and verb.
Json patientBody(qint64 patientId)
{
    Json body = Json::object();
    body["patient_id"] = patientId;
    return body;
}

} // namespace

// The common exit of all routes. Method, path and body overwrite whatever the options held for
// them; other settings, such as an idempotency key, pass through untouched. Parameters are taken
// by value because a coroutine may outlive its caller's temporaries.
QCoro::Task<HttpResult> QueueRemoteDataSourceImpl::send(HttpMethod method, QString path, RequestBody body,
                                                        RequestOptions options)
{
    options.method = method;
    options.path = std::move(path);
    options.body = std::move(body);
    co_return co_await http_->send(std::move(options));
}

// For routes that answer with one entry. Routes with another answer shape (a page, a list,
// nothing) call send() and handle the result themselves.
QCoro::Task<QueueHttpAnswer<QueueEntryModel>> QueueRemoteDataSourceImpl::sendForEntry(HttpMethod method, QString path,
                                                                                      RequestBody body,
                                                                                      RequestOptions options)
{
    auto result = co_await send(method, std::move(path), std::move(body), std::move(options));
    // Must come before result->data is read, as an expected that holds an error has no value to
    // dereference.
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return QueueEntryModel::fromJson(result->data);
}

// Calls send() directly, since the answer is a page and not an entry. The page number goes into
// the path unchecked.
QCoro::Task<QueueHttpAnswer<QueuePageResponse>> QueueRemoteDataSourceImpl::fetchPage(qint64 clinicId, int page)
{
    QString path = ApiEndpoints::queueList(clinicId, page);
    RequestBody none;
    auto result = co_await send(HttpMethod::Get, std::move(path), std::move(none));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return QueuePageResponse::fromJson(result->data);
}

QCoro::Task<QueueHttpAnswer<QueueEntryModel>> QueueRemoteDataSourceImpl::fetchSingleEntry(qint64 clinicId,
                                                                                          qint64 entryId)
{
    QString path = ApiEndpoints::queueSingleEntry(clinicId, entryId);
    RequestBody none;
    co_return co_await sendForEntry(HttpMethod::Get, std::move(path), std::move(none));
}

// The path alone names the clinic and entry, so the POST carries a default-constructed body.
QCoro::Task<QueueHttpAnswer<QueueEntryModel>> QueueRemoteDataSourceImpl::call(qint64 clinicId, qint64 entryId)
{
    QString path = ApiEndpoints::queueCall(clinicId, entryId);
    RequestBody none;
    co_return co_await sendForEntry(HttpMethod::Post, std::move(path), std::move(none));
}

QCoro::Task<QueueHttpAnswer<QueueEntryModel>> QueueRemoteDataSourceImpl::complete(qint64 clinicId, qint64 entryId)
{
    QString path = ApiEndpoints::queueComplete(clinicId, entryId);
    RequestBody none;
    co_return co_await sendForEntry(HttpMethod::Post, std::move(path), std::move(none));
}

// The key comes from the caller and none is made here, so repeating a payment attempt under the
// same key is up to the caller.
QCoro::Task<QueueHttpAnswer<QueueEntryModel>> QueueRemoteDataSourceImpl::pay(qint64 clinicId, qint64 entryId,
                                                                             qint64 amount, QString description,
                                                                             PaymentMethod method, QString idempotencyKey)
{
    QString path = ApiEndpoints::queuePay(clinicId, entryId);
    RequestBody body = moneyBody(amount, description, method);
    // The key travels in the options because send() fills in just method, path and body and keeps
    // the rest.
    RequestOptions options = withIdempotencyKey(idempotencyKey);
    co_return co_await sendForEntry(HttpMethod::Post, std::move(path), std::move(body), std::move(options));
}

// Takes the same steps as pay(), including the caller's key; the refund path is what sets it
// apart.
QCoro::Task<QueueHttpAnswer<QueueEntryModel>> QueueRemoteDataSourceImpl::refund(qint64 clinicId, qint64 entryId,
                                                                                qint64 amount, QString description,
                                                                                PaymentMethod method,
                                                                                QString idempotencyKey)
{
    QString path = ApiEndpoints::queueRefund(clinicId, entryId);
    RequestBody body = moneyBody(amount, description, method);
    RequestOptions options = withIdempotencyKey(idempotencyKey);
    co_return co_await sendForEntry(HttpMethod::Post, std::move(path), std::move(body), std::move(options));
}

// The path holds the clinic alone, so the entry is named in the body. For example, reorder(7, 42,
// 3) posts reservation_id 42 and call_order 3 to clinic 7's path.
QCoro::Task<QueueHttpAnswer<QList<QueueEntryModel>>> QueueRemoteDataSourceImpl::reorder(qint64 clinicId,
                                                                                        qint64 entryId,
                                                                                        qint64 callOrder)
{
    QString path = ApiEndpoints::queueReorder(clinicId);
    Json object = Json::object();
    object["reservation_id"] = entryId;
    object["call_order"] = callOrder;
    RequestBody body = std::move(object);
    auto result = co_await send(HttpMethod::Post, std::move(path), std::move(body));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    // Keeps the order of the answer; an empty array gives an empty list. One entry that fails to
    // parse throws out of the loop, so no partial list is returned.
    QList<QueueEntryModel> out;
    for (const JsonView& entry : JsonView(result->data).array())
        out << QueueEntryModel::fromJson(entry);
    co_return out;
}

QCoro::Task<QueueHttpAnswer<QueueEntryModel>> QueueRemoteDataSourceImpl::arrive(qint64 clinicId, qint64 entryId,
                                                                                qint64 patientId)
{
    QString path = ApiEndpoints::reservationArrive(clinicId, entryId);
    RequestBody body = patientBody(patientId);
    co_return co_await sendForEntry(HttpMethod::Post, std::move(path), std::move(body));
}

// Sends the same body as arrive(), but as a PATCH to the reservation's patient path.
QCoro::Task<QueueHttpAnswer<QueueEntryModel>> QueueRemoteDataSourceImpl::assignPatient(qint64 clinicId,
                                                                                       qint64 entryId,
                                                                                       qint64 patientId)
{
    QString path = ApiEndpoints::reservationPatient(clinicId, entryId);
    RequestBody body = patientBody(patientId);
    co_return co_await sendForEntry(HttpMethod::Patch, std::move(path), std::move(body));
}

// Cancels through a POST to the cancel path, not with an HTTP DELETE.
QCoro::Task<QueueHttpAnswer<void>> QueueRemoteDataSourceImpl::remove(qint64 clinicId, qint64 entryId)
{
    QString path = ApiEndpoints::reservationCancel(clinicId, entryId);
    RequestBody none;
    auto result = co_await send(HttpMethod::Post, std::move(path), std::move(none));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    // Empty braces make an expected<void> that holds success.
    co_return {};
}

} // namespace orv
