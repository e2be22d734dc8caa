/*
 * Sends the settings requests over HTTP and brings every reply into one answer type. Each method
 * builds its path and, when it sends a list, a JSON body with a single key, then awaits the client
 * and passes the result to document(). The methods keep nothing between calls, so the answer is
 * the only place a caller sees the new settings.
 */
#include "features/clinical_settings/data/datasources/clinical_settings_remote_data_source.h"

#include "features/clinical_settings/data/models/clinical_settings_model.h"

#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

namespace {

// The single place where a reply becomes an answer. The error is checked first because a failed
// result has no data to parse. Nothing is caught here, so an exception from the parser comes out
// of the caller's co_await instead of arriving as the error value.
ClinicalSettingsAnswer document(HttpResult result)
{
    if (!result)
        return std::unexpected(std::move(result.error()));
    return ClinicalSettingsModel::fromJson(JsonView(result->data));
}

// {name: [texts]} in the order given; an empty list is [].
Json listBody(const char* name, const QStringList& values)
{
    // Made an array up front because the loop adds nothing for an empty list, and the type must be
    // right even then.
    Json list = Json::array();
    for (const QString& v : values)
        list.push_back(toStd(v));
    Json body = Json::object();
    body[name] = std::move(list);
    return body;
}

} // namespace

QCoro::Task<ClinicalSettingsAnswer> ClinicalSettingsRemoteDataSourceImpl::getSettings(qint64 clinicId)
{
    QString path = ApiEndpoints::clinicalSettings(clinicId);
    co_return document(co_await http_->get(std::move(path)));
}

QCoro::Task<ClinicalSettingsAnswer> ClinicalSettingsRemoteDataSourceImpl::setCollectedProperties(qint64 clinicId,
                                                                                                 QStringList keys)
{
    QString path = ApiEndpoints::clinicalCollectedProperties(clinicId);
    // Keys "a" and "b" go out as {"property_keys": ["a", "b"]}.
    RequestBody body = listBody("property_keys", keys);
    co_return document(co_await http_->put(std::move(path), std::move(body)));
}

// Uses the same path as setCollectedProperties but with DELETE and no body. That is a different
// request from putting an empty list, which sends an explicit [].
QCoro::Task<ClinicalSettingsAnswer> ClinicalSettingsRemoteDataSourceImpl::resetCollectedProperties(qint64 clinicId)
{
    QString path = ApiEndpoints::clinicalCollectedProperties(clinicId);
    co_return document(co_await http_->del(std::move(path)));
}

QCoro::Task<ClinicalSettingsAnswer> ClinicalSettingsRemoteDataSourceImpl::setStageWriteRoles(qint64 clinicId,
                                                                                             QString stage,
                                                                                             QStringList roles)
{
    // The stage travels in the path and only the roles in the body, so one call changes one stage.
    QString path = ApiEndpoints::clinicalStageRoles(clinicId, stage);
    RequestBody body = listBody("write_roles", roles);
    co_return document(co_await http_->put(std::move(path), std::move(body)));
}

QCoro::Task<ClinicalSettingsAnswer> ClinicalSettingsRemoteDataSourceImpl::setCollectionReadRoles(qint64 clinicId,
                                                                                                 QString collection,
                                                                                                 QStringList roles)
{
    QString path = ApiEndpoints::clinicalCollectionRoles(clinicId, collection);
    RequestBody body = listBody("read_roles", roles);
    co_return document(co_await http_->put(std::move(path), std::move(body)));
}

} // namespace orv
