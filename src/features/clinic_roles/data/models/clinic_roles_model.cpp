/*
 * Turns the service's roles JSON into ClinicRolesData, going down from the root object to each
 * role, each domain with its permissions and each template. A missing or mistyped value throws out
 * of whichever reader meets it, so the caller gets a complete document or none. Several values are
 * read without being stored, for the sake of that check alone.
 */
#include "features/clinic_roles/data/models/clinic_roles_model.h"

namespace orv {

namespace {

QStringList strings(const JsonView& json)
{
    QStringList out;
    for (const auto& item : json.array())
        out.append(item.string());
    return out;
}

RoleDefinition roleFromJson(const JsonView& json)
{
    json.object();
    RoleDefinition role;
    role.id = json["id"].int64();
    role.nameAr = json["name_ar"].string();
    role.nameEn = json["name_en"].optString();
    role.templateKey = json["template_key"].optString();
    role.permissions = strings(json["permissions"]);
    // Keeps the first of equal keys, so ["a", "b", "a"] becomes ["a", "b"] with the order
    // untouched, as RoleDefinition promises.
    role.permissions.removeDuplicates();
    role.isSystem = json["is_system"].boolean();
    role.memberCount = json["member_count"].int64();
    role.managesClinic = json["manages_clinic"].boolean();
    return role;
}

CataloguePermission permissionFromJson(const JsonView& json)
{
    json.object();
    return CataloguePermission{
        .key = json["key"].string(),
        .labelEn = json["label_en"].string(),
        .labelAr = json["label_ar"].string(),
        .descriptionEn = json["description_en"].string(),
        .descriptionAr = json["description_ar"].string(),
        .restricted = json["restricted"].boolean(),
    };
}

PermissionDomain domainFromJson(const JsonView& json)
{
    json.object();
    // Read and dropped: the entity has no field for it, yet a domain without it must still fail
    // the document. The two descriptions below are treated the same way.
    json["domain"].string();
    PermissionDomain domain;
    domain.labelEn = json["label_en"].string();
    domain.labelAr = json["label_ar"].string();
    json["description_en"].string();
    json["description_ar"].string();
    for (const auto& p : json["permissions"].array())
        domain.permissions.append(permissionFromJson(p));
    return domain;
}

} // namespace

RoleTemplate RoleTemplate::fromJson(const JsonView& json)
{
    json.object();
    return RoleTemplate{
        .templateKey = json["template_key"].string(),
        .labelEn = json["label_en"].string(),
        .labelAr = json["label_ar"].string(),
        .descriptionEn = json["description_en"].string(),
        .descriptionAr = json["description_ar"].string(),
        .permissions = strings(json["permissions"]),
    };
}

ClinicRolesData ClinicRolesModel::fromJson(const Json& json)
{
    const JsonView root = JsonView(json).object();
    ClinicRolesData data;
    for (const auto& r : root["roles"].array())
        data.roles.append(roleFromJson(r));
    for (const auto& d : root["domains"].array())
        data.domains.append(domainFromJson(d));
    // The results are discarded; the loop stands before the return so that a malformed template
    // throws while nothing has been handed out yet.
    for (const auto& t : root["templates"].array())
        RoleTemplate::fromJson(t);
    return data;
}

} // namespace orv
