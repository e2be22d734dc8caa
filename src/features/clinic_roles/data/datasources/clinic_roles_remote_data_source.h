#pragma once
#include "features/clinic_roles/domain/entities/clinic_roles_data.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <expected>
#include <optional>

namespace orv {

class HttpClient;

using RolesAnswer = std::expected<ClinicRolesData, HttpError>;

// Every answer is the whole roles document. A transport error comes back as
// the error; a malformed answer throws JsonFormatError.
class ClinicRolesRemoteDataSource {
public:
    virtual ~ClinicRolesRemoteDataSource() = default;
    virtual QCoro::Task<RolesAnswer> getRoles(qint64 clinicId) = 0;
    virtual QCoro::Task<RolesAnswer> createRole(qint64 clinicId, QString nameAr, std::optional<QString> nameEn,
                                                QStringList permissions) = 0;
    virtual QCoro::Task<RolesAnswer> updateRole(qint64 clinicId, QString nameAr, std::optional<QString> nameEn,
                                                QStringList permissions, qint64 roleId) = 0;
    virtual QCoro::Task<RolesAnswer> deleteRole(qint64 clinicId, qint64 roleId) = 0;
};

class ClinicRolesRemoteDataSourceImpl final : public ClinicRolesRemoteDataSource {
public:
    explicit ClinicRolesRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    QCoro::Task<RolesAnswer> getRoles(qint64 clinicId) override;
    QCoro::Task<RolesAnswer> createRole(qint64 clinicId, QString nameAr, std::optional<QString> nameEn,
                                        QStringList permissions) override;
    QCoro::Task<RolesAnswer> updateRole(qint64 clinicId, QString nameAr, std::optional<QString> nameEn,
                                        QStringList permissions, qint64 roleId) override;
    QCoro::Task<RolesAnswer> deleteRole(qint64 clinicId, qint64 roleId) override;

    enum class RoleBodyFor { create, update };
    // "name_ar" as given, "name_en" trimmed (a creation leaves it out when
    // blank, an update sends it empty), then "permissions" as given; never a
    // null.
    static Json roleBody(const QString& nameAr, const std::optional<QString>& nameEn, const QStringList& permissions,
                         RoleBodyFor use);

private:
    HttpClient* http_;
};

} // namespace orv
