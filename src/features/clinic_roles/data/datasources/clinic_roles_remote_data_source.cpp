/*
 * Sends role reads and writes over HTTP and turns each answer into the roles data. The four
 * requests differ in verb, path and body, but all pass their result through one helper. Creating
 * and updating also share one body builder, told which of the two it serves.
 */
#include "features/clinic_roles/data/datasources/clinic_roles_remote_data_source.h"

#include "features/clinic_roles/data/models/clinic_roles_model.h"

#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

namespace {
// A transport error is passed on before any parsing, so fromJson only sees the data of a
// successful result.
RolesAnswer document(HttpResult result)
{
    if (!result)
        return std::unexpected(std::move(result.error()));
    return ClinicRolesModel::fromJson(result->data);
}
} // namespace

Json ClinicRolesRemoteDataSourceImpl::roleBody(const QString& nameAr, const std::optional<QString>& nameEn,
                                               const QStringList& permissions, RoleBodyFor use)
{
    Json body = Json::object();
    body["name_ar"] = toStd(nameAr);
    // An absent name and a blank one both end as an empty string here. For example, " Nurse " is
    // sent as "Nurse", while "  " is left out of a creation and sent as "" in an update.
    const QString english = nameEn ? nameEn->trimmed() : QString();
    // The service keeps a role's English name when an update leaves the key
    // out, so a cleared one is sent empty.
    if (!english.isEmpty() || use == RoleBodyFor::update)
        body["name_en"] = toStd(english);
    // Starting from an explicit array makes an empty permission list go out as [] and not as null.
    Json keys = Json::array();
    for (const auto& p : permissions)
        keys.push_back(toStd(p));
    body["permissions"] = std::move(keys);
    return body;
}

QCoro::Task<RolesAnswer> ClinicRolesRemoteDataSourceImpl::getRoles(qint64 clinicId)
{
    QString path = ApiEndpoints::clinicRoles(clinicId);
    co_return document(co_await http_->get(std::move(path)));
}

// The strings are taken by value so that the coroutine owns them, whatever the caller does with
// its own.
QCoro::Task<RolesAnswer> ClinicRolesRemoteDataSourceImpl::createRole(qint64 clinicId, QString nameAr,
                                                                     std::optional<QString> nameEn,
                                                                     QStringList permissions)
{
    QString path = ApiEndpoints::clinicRoles(clinicId);
    RequestBody body = roleBody(nameAr, nameEn, permissions, RoleBodyFor::create);
    co_return document(co_await http_->post(std::move(path), std::move(body)));
}

QCoro::Task<RolesAnswer> ClinicRolesRemoteDataSourceImpl::updateRole(qint64 clinicId, QString nameAr,
                                                                     std::optional<QString> nameEn,
                                                                     QStringList permissions, qint64 roleId)
{
    QString path = ApiEndpoints::clinicRole(clinicId, roleId);
    RequestBody body = roleBody(nameAr, nameEn, permissions, RoleBodyFor::update);
    co_return document(co_await http_->put(std::move(path), std::move(body)));
}

QCoro::Task<RolesAnswer> ClinicRolesRemoteDataSourceImpl::deleteRole(qint64 clinicId, qint64 roleId)
{
    // Both ids are qint64, so swapping them would still compile and address a different role.
    QString path = ApiEndpoints::clinicRole(clinicId, roleId);
    co_return document(co_await http_->del(std::move(path)));
}

} // namespace orv
