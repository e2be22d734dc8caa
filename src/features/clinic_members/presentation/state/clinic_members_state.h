#pragma once
#include "features/clinic_members/domain/entities/clinic_member.h"

#include "core/error/failure.h"

#include <optional>
#include <variant>

namespace orv {

// No state compares equal to another, so every emit reaches the page.
struct ClinicMembersInitial {};
struct ClinicMembersLoading {};
struct ClinicMembersForbidden {};
struct ClinicMembersError {
    Failure failure;
};
struct ClinicMembersLoaded {
    ClinicRoster roster;
    // An add request is in flight.
    bool adding = false;
    // The member whose role change or removal is in flight.
    std::optional<qint64> busyUserId;
    // One-shot notices, cleared together once the page has shown them.
    std::optional<Failure> mutationError;
    std::optional<AddMemberResult> addResult;
    std::optional<QString> roleChangedName;
    std::optional<QString> removedName;

    bool writing() const { return adding || busyUserId.has_value(); }
};

// Deleted equality: every emit is a new state for the listeners, even one
// equal in content.
struct ClinicMembersState : std::variant<ClinicMembersInitial, ClinicMembersLoading, ClinicMembersForbidden,
                                        ClinicMembersError, ClinicMembersLoaded> {
    using variant::variant;
    friend bool operator==(const ClinicMembersState&, const ClinicMembersState&) = delete;
};

} // namespace orv
