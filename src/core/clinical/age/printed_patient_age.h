#pragma once
#include "core/clinical/age/clinical_age.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

namespace orv {

// The age a printed sheet shows: the date of birth of the patient's
// clinical record when it holds one, else the caller's date of birth, else
// its whole years. Waits for the record at most two seconds, so printing
// never hangs on an engine that has nothing to give yet.
QCoro::Task<std::optional<ClinicalAge>> printedPatientAgeFor(qint64 patientId, std::optional<int> ageYears,
                                                            std::optional<QDate> dateOfBirth);

} // namespace orv
