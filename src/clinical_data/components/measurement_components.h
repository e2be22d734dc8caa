/*
 * Declares the numeric readings as a class tree over one shared validator. The intermediate
 * classes sort readings into families and pass the constructor through, while the final classes
 * supply the labels and the rule. What tells one reading's validation from another's is therefore
 * data in the rule, not code. Adding a reading also means adding it to the component registry, or
 * lookups by id return null.
 */
#pragma once
#include "clinical_data/components/component_definition.h"

namespace orv::clinical {

// The bounds and wording of one numeric reading.
struct MeasurementRule {
    // Kept as a bare pointer, so it must outlive the definition; string literals do.
    const char* key;
    // Both bounds are themselves allowed values.
    double min;
    double max;
    // When true, a number stored as floating point is refused, even 80.0.
    bool wholeNumber;
    QString rangeEn;
    QString rangeAr;
    QString unitEn;
    QString unitAr;
};

// Shared by the three measurement families: checks the number under the
// rule's key and words the range message.
class MeasurementComponent : public ComponentDefinition {
public:
    MeasurementComponent(ComponentInfo info, MeasurementRule rule)
        : ComponentDefinition(std::move(info)), rule_(std::move(rule)) {}
    // This override hides the base's one-argument overload, which the using declaration brings
    // back.
    Json validate(const Json& value, const QDateTime& now) const override;
    using ComponentDefinition::validate;

private:
    MeasurementRule rule_;
};

// Adds a unit label that callers can read without provoking a range message.
class AnthropometryComponent : public MeasurementComponent {
public:
    using MeasurementComponent::MeasurementComponent;
    virtual QString unitLabelEn() const = 0;
};

class WeightV1 final : public AnthropometryComponent {
public:
    WeightV1();
    // Kept in step by hand with the unit in the constructor's rule.
    QString unitLabelEn() const override { return QStringLiteral("kg"); }
};

class HeightV1 final : public AnthropometryComponent {
public:
    HeightV1();
    QString unitLabelEn() const override { return QStringLiteral("cm"); }
    // Reads the patient record with the 730-day freshness rule.
    ComponentState checkState(const std::optional<VisitSnapshot>& visit, const QDateTime& now,
                              const std::optional<PatientSnapshot>& patient) const override;
};

class BloodPressureComponent : public MeasurementComponent {
public:
    using MeasurementComponent::MeasurementComponent;
};

class SystolicBpV1 final : public BloodPressureComponent {
public:
    SystolicBpV1();
};

class DiastolicBpV1 final : public BloodPressureComponent {
public:
    DiastolicBpV1();
};

class VitalSignComponent : public MeasurementComponent {
public:
    using MeasurementComponent::MeasurementComponent;
};

// The number kind is not enforced by this type; wholeNumber in the rule decides it.
class IntegerVitalSignComponent : public VitalSignComponent {
public:
    using VitalSignComponent::VitalSignComponent;
};

class DecimalVitalSignComponent : public VitalSignComponent {
public:
    using VitalSignComponent::VitalSignComponent;
};

class HeartRateV1 final : public IntegerVitalSignComponent {
public:
    HeartRateV1();
};

class RespiratoryRateV1 final : public IntegerVitalSignComponent {
public:
    RespiratoryRateV1();
};

class OxygenSaturationV1 final : public IntegerVitalSignComponent {
public:
    OxygenSaturationV1();
};

class TemperatureV1 final : public DecimalVitalSignComponent {
public:
    TemperatureV1();
};

} // namespace orv::clinical
