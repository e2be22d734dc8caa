#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orv {

// One permission a role can hold, as the service's catalogue describes it.
struct CataloguePermission {
    QString key;
    QString labelEn;
    QString labelAr;
    QString descriptionEn;
    QString descriptionAr;
    // The editor may neither grant nor remove it.
    bool restricted = false;
};

struct PermissionDomain {
    QString labelEn;
    QString labelAr;
    QList<CataloguePermission> permissions;
};

struct RoleDefinition {
    qint64 id = 0;
    QString nameAr;
    std::optional<QString> nameEn;
    // Absent for a custom role.
    std::optional<QString> templateKey;
    // Without duplicates, in the order the service sent them.
    QStringList permissions;
    bool isSystem = false;
    qint64 memberCount = 0;
    bool managesClinic = false;
};

// The clinic's roles document: every answer of the roles interface is the
// whole of it. Callers tell documents apart by identity, never by content.
struct ClinicRolesData {
    QList<RoleDefinition> roles;
    QList<PermissionDomain> domains;

    // Managing roles other than `roleId`.
    int otherManagerCount(qint64 roleId) const;
};

// The permission keys the client itself gives a meaning.
namespace ClinicPermissionKeys {
inline constexpr char16_t kManageRoles[] = u"clinic.manage_roles";
inline constexpr char16_t kManageMembers[] = u"clinic.manage_members";
inline constexpr char16_t kManageSettings[] = u"clinic.manage_settings";
} // namespace ClinicPermissionKeys

} // namespace orv
