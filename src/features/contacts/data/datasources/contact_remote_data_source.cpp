/*
 * Sends the directory's four operations over HTTP and turns the answers into models. Each method
 * builds its path from the clinic id, awaits the client and hands a transport error back
 * unchanged. Create and update share contactBody for what they send and one for what they read.
 * Parsing may throw, and nothing here catches it.
 */
#include "features/contacts/data/datasources/contact_remote_data_source.h"

#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"
#include "core/util/iraqi_phone.h"

namespace orv {

namespace {

// Create and update send the same four strings, in this order.
RequestBody contactBody(const QString& name, const QString& phone, const QString& specialty, const QString& notes)
{
    Json body = Json::object();
    body["name"] = toStd(name);
    // Converted here, so create and update both send the international form whatever the user
    // typed.
    body["phone"] = toStd(iraqiPhoneToE164(phone));
    // An empty specialty or notes is sent as an empty string, not left out, so an update can carry
    // a cleared text.
    body["specialty"] = toStd(specialty);
    body["notes"] = toStd(notes);
    return body;
}

// Shared ending of create and update: the error moves through, otherwise the body must be a single
// contact.
std::expected<ContactModel, HttpError> one(HttpResult result)
{
    if (!result)
        return std::unexpected(std::move(result.error()));
    return ContactModel::fromJson(JsonView(result->data));
}

} // namespace

ContactRemoteDataSource::Answer<QList<ContactModel>> ContactRemoteDataSourceImpl::getContacts(qint64 clinicId)
{
    QString path = ApiEndpoints::contactsList(clinicId);
    auto result = co_await http_->get(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    QList<ContactModel> models;
    // The service's order is kept and an empty array is a success. One malformed item throws out
    // of the loop, so no partial list is returned.
    for (const JsonView& item : JsonView(result->data).array())
        models.append(ContactModel::fromJson(item));
    co_return models;
}

ContactRemoteDataSource::Answer<ContactModel> ContactRemoteDataSourceImpl::createContact(
    qint64 clinicId, QString name, QString phone, QString specialty, QString notes)
{
    QString path = ApiEndpoints::contactsList(clinicId);
    RequestBody body = contactBody(name, phone, specialty, notes);
    auto result = co_await http_->post(std::move(path), std::move(body));
    co_return one(std::move(result));
}

ContactRemoteDataSource::Answer<ContactModel> ContactRemoteDataSourceImpl::updateContact(
    qint64 clinicId, qint64 contactId, QString name, QString phone, QString specialty, QString notes)
{
    // A patch, yet all four texts go out, so the caller must pass the unchanged ones too.
    QString path = ApiEndpoints::contactDetail(clinicId, contactId);
    RequestBody body = contactBody(name, phone, specialty, notes);
    auto result = co_await http_->patch(std::move(path), std::move(body));
    co_return one(std::move(result));
}

ContactRemoteDataSource::Answer<ContactDeleted> ContactRemoteDataSourceImpl::deleteContact(qint64 clinicId,
                                                                                           qint64 contactId)
{
    QString path = ApiEndpoints::contactDetail(clinicId, contactId);
    auto result = co_await http_->del(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return ContactDeleted{};
}

} // namespace orv
