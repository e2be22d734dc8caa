/*
 * Describes what the page can ask of the roster state as plain values, one struct per request,
 * joined in a variant so that each handler is chosen by type.
 */
#pragma once
#include <QString>

#include <variant>

namespace orv {

struct ClinicMembersLoadRequested {};
struct ClinicMembersAddRequested {
    // Already trimmed.
    QString fullName;
    // International form.
    QString phone;
    qint64 roleId = 0;
};
// While the change is in flight, userId also becomes the state's busyUserId.
struct ClinicMembersRoleChangeRequested {
    qint64 userId = 0;
    qint64 roleId = 0;
};
struct ClinicMembersRemoveRequested {
    qint64 userId = 0;
};
// The page has shown the pending notice.
struct ClinicMembersNoticeConsumed {};

using ClinicMembersEvent = std::variant<ClinicMembersLoadRequested, ClinicMembersAddRequested,
                                        ClinicMembersRoleChangeRequested, ClinicMembersRemoveRequested,
                                        ClinicMembersNoticeConsumed>;

} // namespace orv
