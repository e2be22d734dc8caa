/*
 * Defines the inputs of the settings bloc as plain values in one variant, so that each type can
 * have its own handler. The toggles carry the wanted end value instead of a flip, so sending one
 * twice asks for the same result; the other events carry no data.
 */
#pragma once
#include "features/clinical_settings/domain/entities/clinical_settings.h"

#include <variant>

namespace orv {

struct ClinicalSettingsLoadRequested {};
struct ClinicalSettingsPropertyToggled {
    QString propertyKey;
    // The wanted collected value.
    bool on = false;
};
struct ClinicalSettingsResetRequested {};
struct ClinicalSettingsStageRoleToggled {
    QString stage;
    ClinicRole role = ClinicRole::doctor;
    bool granted = false;
};
struct ClinicalSettingsCollectionRoleToggled {
    QString collection;
    ClinicRole role = ClinicRole::doctor;
    bool granted = false;
};
struct ClinicalSettingsMutationErrorDismissed {};

using ClinicalSettingsEvent =
    std::variant<ClinicalSettingsLoadRequested, ClinicalSettingsPropertyToggled, ClinicalSettingsResetRequested,
                 ClinicalSettingsStageRoleToggled, ClinicalSettingsCollectionRoleToggled,
                 ClinicalSettingsMutationErrorDismissed>;

} // namespace orv
