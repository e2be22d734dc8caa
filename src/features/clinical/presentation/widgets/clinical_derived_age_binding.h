#pragma once
#include "core/clinical/age/clinical_derived_age.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

// Calls `show` with the patient's live recorded age (none without one) at
// once and on every change, for as long as `owner` lives.
ClinicalDerivedAge* bindClinicalDerivedAge(QWidget* owner, qint64 patientId,
                                           std::function<void(const std::optional<ClinicalAge>&)> show);

} // namespace orv
