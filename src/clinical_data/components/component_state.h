#pragma once
#include "clinical_data/components/snapshot.h"

namespace orv::clinical {

enum class ComponentMode {
    input,     // still to be collected: an editor is shown
    reference, // present: shown read-only
};

struct ComponentState {
    bool satisfied = false;
    ComponentMode mode = ComponentMode::input;
    std::optional<Json> value;
    std::optional<QString> qualityTier;
    std::optional<QDateTime> recordedAt;
    bool readable = true;

    static ComponentState missing() { return {}; }
    friend bool operator==(const ComponentState&, const ComponentState&) = default;
};

// The shared readers the definitions' checkState is made of.
ComponentState resolveVisitScoped(const QString& propertyKey, const std::optional<VisitSnapshot>& visit);
ComponentState resolvePatientScoped(const QString& propertyKey, const std::optional<PatientSnapshot>& patient);
// The "height" property, missing once recorded more than 730 days before now.
ComponentState resolveFreshnessScoped(const std::optional<PatientSnapshot>& patient, const QDateTime& now);

} // namespace orv::clinical
