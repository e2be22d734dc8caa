#pragma once
#include "features/clinic_roles/domain/entities/clinic_roles_data.h"

#include "core/error/failure.h"

#include <memory>
#include <optional>
#include <variant>

namespace orv {

// No state compares equal to another, so every emit reaches the page; a new
// document object means new data.
struct ClinicRolesInitial {};
struct ClinicRolesLoading {};
struct ClinicRolesForbidden {};
struct ClinicRolesError {
    Failure failure;
};
struct ClinicRolesLoaded {
    std::shared_ptr<const ClinicRolesData> data;
    // A write is in flight.
    bool busy = false;
    // Set once after a failed write, until dismissed.
    std::optional<Failure> mutationError;
};

// Deleted equality: every emit is a new state for the listeners, even one
// equal in content.
struct ClinicRolesState : std::variant<ClinicRolesInitial, ClinicRolesLoading, ClinicRolesForbidden, ClinicRolesError, ClinicRolesLoaded> {
    using variant::variant;
    friend bool operator==(const ClinicRolesState&, const ClinicRolesState&) = delete;
};

} // namespace orv
