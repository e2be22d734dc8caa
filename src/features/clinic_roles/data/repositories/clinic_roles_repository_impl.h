/*
 * Declares the roles repository that joins a remote source with the clinic preferences, which
 * supply the clinic id for its requests.
 */
#pragma once
#include "features/clinic_roles/data/datasources/clinic_roles_remote_data_source.h"
#include "features/clinic_roles/domain/repositories/clinic_roles_repository.h"

#include <memory>

namespace orv {

// A forward declaration is enough here, since a shared_ptr member may hold an incomplete type; the
// .cpp includes the full one to call it.
class ClinicPreferencesService;

class ClinicRolesRepositoryImpl final : public ClinicRolesRepository {
public:
    ClinicRolesRepositoryImpl(std::shared_ptr<ClinicRolesRemoteDataSource> remote,
                              std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences)) {}

    QCoro::Task<Result<ClinicRolesData>> getRoles() override;
    QCoro::Task<Result<ClinicRolesData>> createRole(QString nameAr, std::optional<QString> nameEn,
                                                    QStringList permissions) override;
    QCoro::Task<Result<ClinicRolesData>> updateRole(qint64 roleId, QString nameAr, std::optional<QString> nameEn,
                                                    QStringList permissions) override;
    QCoro::Task<Result<ClinicRolesData>> deleteRole(qint64 roleId) override;

private:
    // Shared, not owned alone: a running request holds its own copy of this pointer.
    std::shared_ptr<ClinicRolesRemoteDataSource> remote_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
