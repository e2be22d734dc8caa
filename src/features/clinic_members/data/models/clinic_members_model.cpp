/*
 * Turns the service's JSON for members into domain entities; the answer to an add nests a member
 * object, which goes through the same reader as a member of the list.
 */
#include "features/clinic_members/data/models/clinic_members_model.h"

namespace orv {

ClinicMember MemberOutModel::fromJson(const JsonView& json)
{
    // The result is unused: the call is there to refuse anything but an object before fields are
    // read.
    json.object();
    json["full_name_ar"].optString();
    json["full_name_en"].optString();
    return ClinicMember{
        .userId = json["user_id"].int64(),
        .fullName = json["full_name"].string(),
        .phone = json["phone"].string(),
        .roleId = json["role_id"].int64(),
        .roleNameAr = json["role_name_ar"].string(),
        .roleNameEn = json["role_name_en"].optString(),
        .isPhysician = json["is_physician"].boolean(),
    };
}

AddMemberResult MemberCreatedOutModel::fromJson(const JsonView& json)
{
    json.object();
    return AddMemberResult{
        .member = MemberOutModel::fromJson(json["member"]),
        .accountCreated = json["account_created"].boolean(),
    };
}

} // namespace orv
