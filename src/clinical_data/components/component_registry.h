#pragma once
#include "clinical_data/components/component_definition.h"

namespace orv::clinical {

// The definition of (component id, version), or null when this build has
// none for that pair.
const ComponentDefinition* componentFor(const QString& componentId, int version);

} // namespace orv::clinical
