#pragma once
#include "features/clinic_members/domain/entities/clinic_member.h"

#include "core/json/json_view.h"

namespace orv {

// One member object of the service, read without defaults: a missing or
// mistyped value throws JsonFormatError. "full_name_ar" and "full_name_en"
// are not kept but must be text when present.
struct MemberOutModel {
    static ClinicMember fromJson(const JsonView& json);
};

// The answer to adding a person: "member" and "account_created", both required.
struct MemberCreatedOutModel {
    static AddMemberResult fromJson(const JsonView& json);
};

} // namespace orv
