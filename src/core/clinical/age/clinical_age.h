#pragma once
#include "core/clinical/resolve/view_types.h"

#include <QDate>
#include <QList>

#include <cstddef>
#include <functional>
#include <optional>

namespace orv {

class Clock;

// An age as the record and the printed sheets carry it: whole years, or
// whole months below the first birthday. Wording is left to where it shows.
struct ClinicalAge {
    int value = 0;
    bool months = false;

    friend bool operator==(const ClinicalAge&, const ClinicalAge&) = default;
};

std::size_t qHash(const ClinicalAge& age, std::size_t seed = 0) noexcept;

// Years from the first birthday on, months before it; a future date is 0
// months. A 29 February birthday counts from 1 March in other years.
ClinicalAge ageFromDateOfBirth(QDate dateOfBirth, QDate today);
ClinicalAge ageFromDateOfBirth(QDate dateOfBirth, const Clock& clock);

// The date that many years or months before today, the day clamped to the
// length of the target month.
QDate estimatedDateOfBirth(ClinicalAge age, QDate today);
QDate estimatedDateOfBirth(ClinicalAge age, const Clock& clock);

// The given date of birth wins, else the given whole years, else none.
std::optional<ClinicalAge> printedPatientAge(std::optional<QDate> dateOfBirth, std::optional<int> ageYears,
                                             const Clock& clock);

// The "date" member of a clinical value when it is text that reads as a
// date (an ISO date, or an ISO date-time whose date part is taken).
std::optional<QDate> clinicalValueDate(const Json& value);

// The age of the first component, in stage then component order, that
// holds the date of birth with a usable date.
std::optional<ClinicalAge> ageFromStages(const QList<clinical::StageView>& stages, const Clock& clock);

} // namespace orv

template <>
struct std::hash<orv::ClinicalAge> {
    std::size_t operator()(const orv::ClinicalAge& age) const noexcept { return orv::qHash(age); }
};
