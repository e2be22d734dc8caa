#pragma once
#include "features/clinic_roles/domain/entities/clinic_roles_data.h"

#include "core/json/json_view.h"

namespace orv {

// A standard starting point the service offers. Read and checked so a
// malformed document is refused whole, then dropped: no screen offers it.
struct RoleTemplate {
    QString templateKey;
    QString labelEn;
    QString labelAr;
    QString descriptionEn;
    QString descriptionAr;
    QStringList permissions;

    static RoleTemplate fromJson(const JsonView& json);
};

// The roles document of the service. Every listed key is required with its
// type ("name_en" and "template_key" may be null or absent); any other
// missing or mistyped value throws JsonFormatError for the whole answer.
struct ClinicRolesModel {
    static ClinicRolesData fromJson(const Json& json);
};

} // namespace orv
