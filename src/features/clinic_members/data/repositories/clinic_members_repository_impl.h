/*
 * Declares the repository that puts the members' remote source, the clinic's roles and the stored
 * choice of clinic behind the domain interface.
 */
#pragma once
#include "features/clinic_members/data/datasources/clinic_members_remote_data_source.h"
#include "features/clinic_members/domain/repositories/clinic_members_repository.h"

#include <memory>

namespace orv {

// A shared_ptr can be held and moved while its type is incomplete, so the full headers are needed
// only where methods are called on it.
class ClinicPreferencesService;
class ClinicRolesRepository;

class ClinicMembersRepositoryImpl final : public ClinicMembersRepository {
public:
    ClinicMembersRepositoryImpl(std::shared_ptr<ClinicMembersRemoteDataSource> remote,
                                std::shared_ptr<ClinicRolesRepository> roles,
                                std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), roles_(std::move(roles)), preferences_(std::move(preferences)) {}

    QCoro::Task<Result<ClinicRoster>> getRoster() override;
    QCoro::Task<Result<AddMemberResult>> addMember(QString fullName, QString phone, qint64 roleId) override;
    QCoro::Task<Result<ClinicMember>> changeRole(qint64 userId, qint64 roleId) override;
    QCoro::Task<Result<void>> removeMember(qint64 userId) override;

private:
    std::shared_ptr<ClinicMembersRemoteDataSource> remote_;
    std::shared_ptr<ClinicRolesRepository> roles_;
    // Asked anew on each call, so a change of clinic applies to the next request and not to one
    // already under way.
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
