#pragma once
#include "features/clinic_members/domain/entities/clinic_member.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <expected>

namespace orv {

class HttpClient;

// What a removal answers. Not MemberRemoved: a task's result slot would take
// that for "no result yet".
struct MemberRemoved {};

// A transport error comes back as the error; a malformed answer throws
// JsonFormatError.
class ClinicMembersRemoteDataSource {
public:
    virtual ~ClinicMembersRemoteDataSource() = default;
    virtual QCoro::Task<std::expected<QList<ClinicMember>, HttpError>> listMembers(qint64 clinicId) = 0;
    virtual QCoro::Task<std::expected<AddMemberResult, HttpError>> addMember(qint64 clinicId, QString fullName,
                                                                             QString phone, qint64 roleId) = 0;
    virtual QCoro::Task<std::expected<ClinicMember, HttpError>> changeRole(qint64 clinicId, qint64 userId,
                                                                           qint64 roleId) = 0;
    // The answer's body is never read.
    virtual QCoro::Task<std::expected<MemberRemoved, HttpError>> removeMember(qint64 clinicId, qint64 userId) = 0;
};

class ClinicMembersRemoteDataSourceImpl final : public ClinicMembersRemoteDataSource {
public:
    explicit ClinicMembersRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    QCoro::Task<std::expected<QList<ClinicMember>, HttpError>> listMembers(qint64 clinicId) override;
    QCoro::Task<std::expected<AddMemberResult, HttpError>> addMember(qint64 clinicId, QString fullName, QString phone,
                                                                     qint64 roleId) override;
    QCoro::Task<std::expected<ClinicMember, HttpError>> changeRole(qint64 clinicId, qint64 userId,
                                                                   qint64 roleId) override;
    QCoro::Task<std::expected<MemberRemoved, HttpError>> removeMember(qint64 clinicId, qint64 userId) override;

private:
    HttpClient* http_;
};

} // namespace orv
