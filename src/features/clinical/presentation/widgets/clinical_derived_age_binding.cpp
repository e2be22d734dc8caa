/*
 * Couples a ClinicalDerivedAge, parented to the owner, to a callback: it is connected for later
 * changes, then called once directly with the current age.
 */
#include "features/clinical/presentation/widgets/clinical_derived_age_binding.h"

namespace orv {

ClinicalDerivedAge* bindClinicalDerivedAge(QWidget* owner, qint64 patientId,
                                           std::function<void(const std::optional<ClinicalAge>&)> show)
{
    auto* derived = new ClinicalDerivedAge(patientId, owner);
    QObject::connect(derived, &ClinicalDerivedAge::ageChanged, owner, [derived, show] { show(derived->age()); });
    show(derived->age());
    return derived;
}

} // namespace orv
