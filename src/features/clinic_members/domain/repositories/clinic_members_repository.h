#pragma once
#include "features/clinic_members/domain/entities/clinic_member.h"

#include "core/error/result.h"

#include <QCoroTask>

namespace orv {

// The selected clinic's staff. No cache: each call goes to the service and
// the caller patches what it shows.
class ClinicMembersRepository {
public:
    virtual ~ClinicMembersRepository() = default;

    // The members, then the clinic's roles; a refused roles request fails the roster.
    virtual QCoro::Task<Result<ClinicRoster>> getRoster() = 0;
    // `phone` in international form.
    virtual QCoro::Task<Result<AddMemberResult>> addMember(QString fullName, QString phone, qint64 roleId) = 0;
    virtual QCoro::Task<Result<ClinicMember>> changeRole(qint64 userId, qint64 roleId) = 0;
    virtual QCoro::Task<Result<void>> removeMember(qint64 userId) = 0;
};

} // namespace orv
