/*
 * Takes the age from the first stages the engine delivers, and falls back on the caller's date of
 * birth or years when there is no active clinic, no answer in time, an error or no usable date in
 * the record.
 */
#include "core/clinical/age/printed_patient_age.h"

#include "core/clinical/access/clinical_access.h"
#include "core/clinical/access/first_value.h"

namespace orv {

namespace {
constexpr std::chrono::milliseconds recordWait(2000);
} // namespace

QCoro::Task<std::optional<ClinicalAge>> printedPatientAgeFor(qint64 patientId, std::optional<int> ageYears,
                                                            std::optional<QDate> dateOfBirth)
{
    const Clock& clock = clinicalClock();
    const auto engine = clinicalEngine();
    const auto clinic = engine ? engine->activeClinicId() : std::nullopt;
    if (clinic) {
        std::optional<ClinicalAge> recorded;
        try {
            auto stream = engine->data->watchStages(*clinic, patientId);
            // Only the first delivery counts: if it holds no usable date, the fallback applies at
            // once, without waiting for a later one.
            const auto stages = co_await firstValue(std::move(stream), &clinicalTimers(), recordWait);
            recorded = ageFromStages(stages, clock);
        } catch (...) {
            // Any failure of the record leaves the caller's own data.
        }
        if (recorded)
            co_return recorded;
    }
    auto fallback = printedPatientAge(dateOfBirth, ageYears, clock);
    co_return fallback;
}

} // namespace orv
