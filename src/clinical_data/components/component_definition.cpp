/*
 * Supplies a definition's defaults: validation against the system clock, and a state read from the
 * visit or the patient as visitScoped() tells.
 */
#include "clinical_data/components/component_definition.h"

#include "core/time/clock.h"

namespace orv::clinical {

Json ComponentDefinition::validate(const Json& value) const
{
    return validate(value, SystemClock::instance().now());
}

// The time is ignored here; a definition whose value ages must override this.
ComponentState ComponentDefinition::checkState(const std::optional<VisitSnapshot>& visit, const QDateTime&,
                                               const std::optional<PatientSnapshot>& patient) const
{
    if (visitScoped())
        return resolveVisitScoped(propertyKey(), visit);
    return resolvePatientScoped(propertyKey(), patient);
}

} // namespace orv::clinical
