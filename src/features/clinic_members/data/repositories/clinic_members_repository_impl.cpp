/*
 * Sends the staff requests for the clinic that is selected when a method is called. Each method
 * reads the clinic id from the preferences, wraps its request in a closure that takes an id, and
 * awaits a guard that turns the outcome into a Result. The roster is the one that needs two
 * requests, made one after the other and joined into one answer.
 */
#include "features/clinic_members/data/repositories/clinic_members_repository_impl.h"

#include "features/clinic_roles/domain/repositories/clinic_roles_repository.h"

#include "core/error/clinic_request_guard.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

namespace {

// Carries a failed roles request out of the roster to the guard, unchanged.
struct RosterRolesFailure : CarriedFailure {};

using RosterAnswer = std::expected<ClinicRoster, HttpError>;

// The pointers are taken by value because a coroutine keeps its parameters in its frame, so both
// stay alive across the two waits.
QCoro::Task<RosterAnswer> readRoster(std::shared_ptr<ClinicMembersRemoteDataSource> remote,
                                     std::shared_ptr<ClinicRolesRepository> roles, qint64 clinicId)
{
    auto members = co_await remote->listMembers(clinicId);
    if (!members)
        co_return std::unexpected(std::move(members.error()));
    // Asked for only once the members have arrived, so a failed first request costs no second one.
    auto document = co_await roles->getRoles();
    // The return type can carry an HttpError and nothing else, so the roles' failure leaves by
    // exception.
    if (!document)
        throw RosterRolesFailure{{document.error()}};
    ClinicRoster roster{.members = std::move(*members)};
    for (const auto& role : document->roles)
        roster.roleOptions.append(ClinicRoleOption{role.id, role.nameAr, role.nameEn, role.managesClinic});
    co_return roster;
}

} // namespace

// Each request holds what it is sent through, so the repository may go
// before the answer comes.

QCoro::Task<Result<ClinicRoster>> ClinicMembersRepositoryImpl::getRoster()
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, roles = roles_](qint64 id) { return readRoster(remote, roles, id); };
    co_return co_await guardClinicRequest<ClinicRoster>(clinic, std::move(request));
}

QCoro::Task<Result<AddMemberResult>> ClinicMembersRepositoryImpl::addMember(QString fullName, QString phone,
                                                                            qint64 roleId)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, fullName, phone, roleId](qint64 id) {
        return remote->addMember(id, fullName, phone, roleId);
    };
    co_return co_await guardClinicRequest<AddMemberResult>(clinic, std::move(request));
}

QCoro::Task<Result<ClinicMember>> ClinicMembersRepositoryImpl::changeRole(qint64 userId, qint64 roleId)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, userId, roleId](qint64 id) { return remote->changeRole(id, userId, roleId); };
    co_return co_await guardClinicRequest<ClinicMember>(clinic, std::move(request));
}

QCoro::Task<Result<void>> ClinicMembersRepositoryImpl::removeMember(qint64 userId)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, userId](qint64 id) { return remote->removeMember(id, userId); };
    // The guard needs a value type, so the removal runs with MemberRemoved; that value is dropped
    // here and the caller learns only success or failure.
    auto removed = co_await guardClinicRequest<MemberRemoved>(clinic, std::move(request));
    if (!removed)
        co_return fail(removed.error());
    co_return Result<void>{};
}

} // namespace orv
