/*
 * Turns a cached property into a component's state. The resolvers pick the snapshot and the
 * property, and share one rule for what counts as recorded.
 */
#include "clinical_data/components/component_state.h"

namespace orv::clinical {

namespace {

// The LL suffix matters: 730 days are 63,072,000,000 ms, beyond 32 bits.
constexpr qint64 kHeightFreshnessMs = 730LL * 24 * 60 * 60 * 1000;

// A hidden value (none, not readable) counts as recorded.
ComponentState fromProperty(const PropertyValue* property)
{
    // An empty value is missing only while readable; an empty unreadable one gives a satisfied
    // state without a value.
    if (!property || (!property->value && property->readable))
        return ComponentState::missing();
    return ComponentState{true, ComponentMode::reference, property->value, property->qualityTier,
                          property->recordedAt, property->readable};
}

} // namespace

ComponentState resolveVisitScoped(const QString& propertyKey, const std::optional<VisitSnapshot>& visit)
{
    if (!visit)
        return ComponentState::missing();
    return fromProperty(visit->property(propertyKey));
}

ComponentState resolvePatientScoped(const QString& propertyKey, const std::optional<PatientSnapshot>& patient)
{
    if (!patient)
        return ComponentState::missing();
    return fromProperty(patient->property(propertyKey));
}

ComponentState resolveFreshnessScoped(const std::optional<PatientSnapshot>& patient, const QDateTime& now)
{
    const PropertyValue* height = patient ? patient->property(QStringLiteral("height")) : nullptr;
    // Exactly 730 days still counts as fresh. A height without a recording time skips the age
    // check.
    if (height && height->recordedAt && height->recordedAt->msecsTo(now) > kHeightFreshnessMs)
        return ComponentState::missing();
    return fromProperty(height);
}

} // namespace orv::clinical
