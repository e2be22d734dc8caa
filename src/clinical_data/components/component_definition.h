#pragma once
#include "clinical_data/components/clinical_validation_error.h"
#include "clinical_data/components/component_state.h"

namespace orv::clinical {

// The constants that tell one definition from another.
struct ComponentInfo {
    QString componentId;
    QString propertyKey;
    QString labelEn;
    QString labelAr;
    QString stage;
    std::optional<QString> groupId;
    QString qualityTier;
    bool visitScoped = false;
};

// What the engine knows of one versioned component: what it writes, how it
// is labelled, how a typed value is validated and normalised, and how its
// state is read from the cached patient and visit. Stateless constants.
class ComponentDefinition {
public:
    explicit ComponentDefinition(ComponentInfo info) : info_(std::move(info)) {}
    virtual ~ComponentDefinition() = default;
    ComponentDefinition(const ComponentDefinition&) = delete;
    ComponentDefinition& operator=(const ComponentDefinition&) = delete;

    const QString& componentId() const { return info_.componentId; }
    int version() const { return 1; }
    const QString& propertyKey() const { return info_.propertyKey; }
    const QString& labelEn() const { return info_.labelEn; }
    const QString& labelAr() const { return info_.labelAr; }
    const QString& stage() const { return info_.stage; }
    const std::optional<QString>& groupId() const { return info_.groupId; }
    const QString& qualityTier() const { return info_.qualityTier; }
    bool visitScoped() const { return info_.visitScoped; }

    // A new object holding only the normalised value under the
    // component's key, or ClinicalValidationError. `now` decides what
    // "today" is for dates.
    virtual Json validate(const Json& value, const QDateTime& now) const = 0;
    Json validate(const Json& value) const;

    // Visit-scoped components read the open visit, the others the patient.
    virtual ComponentState checkState(const std::optional<VisitSnapshot>& visit, const QDateTime& now,
                                      const std::optional<PatientSnapshot>& patient) const;

protected:
    [[noreturn]] void reject(const QString& ar, const QString& en) const
    {
        throw ClinicalValidationError(ar, en, info_.componentId);
    }

private:
    ComponentInfo info_;
};

} // namespace orv::clinical
