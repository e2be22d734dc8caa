#pragma once
#include "features/clinic_roles/domain/entities/clinic_roles_data.h"

#include "core/error/result.h"

#include <QCoroTask>

#include <optional>

namespace orv {

// The selected clinic's roles. Every operation answers the whole document as
// the service made it; nothing is cached. The staff feature reads roles
// through this interface only.
class ClinicRolesRepository {
public:
    virtual ~ClinicRolesRepository() = default;

    virtual QCoro::Task<Result<ClinicRolesData>> getRoles() = 0;
    virtual QCoro::Task<Result<ClinicRolesData>> createRole(QString nameAr, std::optional<QString> nameEn,
                                                            QStringList permissions) = 0;
    virtual QCoro::Task<Result<ClinicRolesData>> updateRole(qint64 roleId, QString nameAr,
                                                            std::optional<QString> nameEn,
                                                            QStringList permissions) = 0;
    virtual QCoro::Task<Result<ClinicRolesData>> deleteRole(qint64 roleId) = 0;
};

} // namespace orv
