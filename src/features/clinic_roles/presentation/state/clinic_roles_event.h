/*
 * The requests the roles page sends to its bloc, as plain values in one variant. An update carries
 * the same fields as a create plus the role's id, and a delete needs the id alone.
 */
#pragma once
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace orv {

struct ClinicRolesLoadRequested {};
struct ClinicRolesCreateRequested {
    QString nameAr;
    std::optional<QString> nameEn;
    QStringList permissions;
};
struct ClinicRolesUpdateRequested {
    qint64 roleId = 0;
    QString nameAr;
    std::optional<QString> nameEn;
    QStringList permissions;
};
struct ClinicRolesDeleteRequested {
    qint64 roleId = 0;
};
struct ClinicRolesMutationErrorDismissed {};

using ClinicRolesEvent = std::variant<ClinicRolesLoadRequested, ClinicRolesCreateRequested,
                                      ClinicRolesUpdateRequested, ClinicRolesDeleteRequested,
                                      ClinicRolesMutationErrorDismissed>;

} // namespace orv
