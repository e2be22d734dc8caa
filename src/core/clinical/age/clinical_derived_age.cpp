/*
 * Follows the stages of one patient and turns each delivery into an age, signalling only when it
 * differs from the last one. Without an engine or an active clinic at construction it never
 * subscribes, and a stream error sets the age to none until a later delivery.
 */
#include "core/clinical/age/clinical_derived_age.h"

#include "core/clinical/access/clinical_access.h"

namespace orv {

ClinicalDerivedAge::ClinicalDerivedAge(qint64 patientId, QObject* parent) : QObject(parent)
{
    const auto engine = clinicalEngine();
    const auto clinic = engine ? engine->activeClinicId() : std::nullopt;
    if (!clinic)
        return;
    try {
        stages_ = engine->data->watchStages(*clinic, patientId)
                      .listen([this](const QList<clinical::StageView>& stages) {
                          set(ageFromStages(stages, clinicalClock()));
                      }, [this](std::exception_ptr) { set(std::nullopt); });
    } catch (...) {
        // No stages, no age: the caller shows its own.
    }
}

void ClinicalDerivedAge::set(std::optional<ClinicalAge> age)
{
    if (age == age_)
        return;
    age_ = age;
    Q_EMIT ageChanged();
}

} // namespace orv
