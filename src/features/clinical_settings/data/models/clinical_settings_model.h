#pragma once
#include "features/clinical_settings/domain/entities/clinical_settings.h"

#include "core/json/json_view.h"

namespace orv {

// The settings document's strict reader: a missing, null or mistyped
// required key throws JsonFormatError. "collection" and "default_on" must be
// present though they are not kept; a cell whose role is none of the three
// wire texts is dropped before its other keys are read.
class ClinicalSettingsModel {
public:
    static ClinicalSettings fromJson(const JsonView& json);
};

} // namespace orv
