/*
 * Sends the four role operations for the clinic chosen in the preferences. Each method reads the
 * clinic id, wraps its remote call in a lambda that takes an id, and awaits guardClinicRequest
 * with both. No answer is kept here, so two calls share nothing but the source and the
 * preferences.
 */
#include "features/clinic_roles/data/repositories/clinic_roles_repository_impl.h"

#include "core/error/clinic_request_guard.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

// Each request holds the source it is sent through, so the repository may
// go before the answer comes.

QCoro::Task<Result<ClinicRolesData>> ClinicRolesRepositoryImpl::getRoles()
{
    // Read before the co_await, because the repository, and `preferences_` with it, may be gone
    // once the coroutine resumes.
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_](qint64 id) { return remote->getRoles(id); };
    co_return co_await guardClinicRequest<ClinicRolesData>(clinic, std::move(request));
}

QCoro::Task<Result<ClinicRolesData>> ClinicRolesRepositoryImpl::createRole(QString nameAr,
                                                                           std::optional<QString> nameEn,
                                                                           QStringList permissions)
{
    const auto clinic = preferences_->getClinicId();
    // The arguments are captured by value as well, so the request owns all it needs for as long as
    // it runs.
    auto request = [remote = remote_, nameAr, nameEn, permissions](qint64 id) {
        return remote->createRole(id, nameAr, nameEn, permissions);
    };
    co_return co_await guardClinicRequest<ClinicRolesData>(clinic, std::move(request));
}

QCoro::Task<Result<ClinicRolesData>> ClinicRolesRepositoryImpl::updateRole(qint64 roleId, QString nameAr,
                                                                           std::optional<QString> nameEn,
                                                                           QStringList permissions)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, roleId, nameAr, nameEn, permissions](qint64 id) {
        // The remote call takes the role id last and the clinic id first. Both are qint64, so
        // swapping them would still compile.
        return remote->updateRole(id, nameAr, nameEn, permissions, roleId);
    };
    co_return co_await guardClinicRequest<ClinicRolesData>(clinic, std::move(request));
}

QCoro::Task<Result<ClinicRolesData>> ClinicRolesRepositoryImpl::deleteRole(qint64 roleId)
{
    const auto clinic = preferences_->getClinicId();
    auto request = [remote = remote_, roleId](qint64 id) { return remote->deleteRole(id, roleId); };
    co_return co_await guardClinicRequest<ClinicRolesData>(clinic, std::move(request));
}

} // namespace orv
