#pragma once
#include "features/clinical_settings/domain/entities/clinical_settings.h"

#include "core/error/failure.h"

#include <memory>
#include <optional>
#include <variant>

namespace orv {

struct ClinicalSettingsInitial {};
struct ClinicalSettingsLoading {};
// The service refused the read: only a doctor may see the document.
struct ClinicalSettingsForbidden {};
struct ClinicalSettingsError {
    Failure failure;
};
struct ClinicalSettingsLoaded {
    std::shared_ptr<const ClinicalSettings> settings;
    // The write in flight, as the key of the control that waits.
    std::optional<QString> busyKey;
    // The last write failure not yet shown.
    std::optional<Failure> mutationError;

    ClinicalSettingsLoaded withBusyKey(std::optional<QString> key) const { return {settings, std::move(key), mutationError}; }
    ClinicalSettingsLoaded withMutationError(std::optional<Failure> error) const
    {
        return {settings, busyKey, std::move(error)};
    }
};

// Deleted equality: every emit is a new state for the listeners, even one
// equal in content.
struct ClinicalSettingsState
    : std::variant<ClinicalSettingsInitial, ClinicalSettingsLoading, ClinicalSettingsForbidden, ClinicalSettingsError,
                   ClinicalSettingsLoaded> {
    using variant::variant;
    friend bool operator==(const ClinicalSettingsState&, const ClinicalSettingsState&) = delete;
};

} // namespace orv
