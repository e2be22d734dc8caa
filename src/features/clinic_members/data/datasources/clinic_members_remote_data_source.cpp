/*
 * Lists, adds and removes a clinic's members and changes their roles over HTTP. Each call builds
 * its path and, where needed, a JSON body, awaits the client and returns a transport error before
 * the answer is touched. Answers are parsed straight into domain entities, and a JsonFormatError
 * from parsing leaves through the task.
 */
#include "features/clinic_members/data/datasources/clinic_members_remote_data_source.h"

#include "features/clinic_members/data/models/clinic_members_model.h"

#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

QCoro::Task<std::expected<QList<ClinicMember>, HttpError>>
ClinicMembersRemoteDataSourceImpl::listMembers(qint64 clinicId)
{
    QString path = ApiEndpoints::clinicMembers(clinicId);
    auto result = co_await http_->get(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    QList<ClinicMember> members;
    // One malformed element throws, so a partial list is not returned.
    for (const auto& item : JsonView(result->data).array())
        members.append(MemberOutModel::fromJson(item));
    co_return members;
}

QCoro::Task<std::expected<AddMemberResult, HttpError>>
ClinicMembersRemoteDataSourceImpl::addMember(qint64 clinicId, QString fullName, QString phone, qint64 roleId)
{
    QString path = ApiEndpoints::clinicMembers(clinicId);
    Json body = Json::object();
    body["phone"] = toStd(phone);
    body["full_name"] = toStd(fullName);
    body["role_id"] = roleId;
    RequestBody request = std::move(body);
    auto result = co_await http_->post(std::move(path), std::move(request));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    // The answer to an addition is read by a model of its own, not as a plain member.
    co_return MemberCreatedOutModel::fromJson(JsonView(result->data));
}

QCoro::Task<std::expected<ClinicMember, HttpError>>
ClinicMembersRemoteDataSourceImpl::changeRole(qint64 clinicId, qint64 userId, qint64 roleId)
{
    QString path = ApiEndpoints::clinicMemberRole(clinicId, userId);
    // Only the role goes in the body; the clinic and the user are given by the path.
    RequestBody request = Json{{"role_id", roleId}};
    auto result = co_await http_->put(std::move(path), std::move(request));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    // The answer is read as a whole member, so the caller gets the entry as the service now
    // reports it.
    co_return MemberOutModel::fromJson(JsonView(result->data));
}

QCoro::Task<std::expected<MemberRemoved, HttpError>>
ClinicMembersRemoteDataSourceImpl::removeMember(qint64 clinicId, qint64 userId)
{
    QString path = ApiEndpoints::clinicMember(clinicId, userId);
    auto result = co_await http_->del(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    // The empty struct only marks success, so an empty or odd body cannot turn a completed removal
    // into an error here.
    co_return MemberRemoved{};
}

} // namespace orv
