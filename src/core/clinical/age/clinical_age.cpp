/*
 * Computes ages from dates of birth and back, and reads a date of birth out of clinical stage
 * data. The overloads that take a clock only supply the local date. Ages for print and ages from
 * stages both go through ageFromDateOfBirth, so they round the same way.
 */
#include "core/clinical/age/clinical_age.h"

#include "core/time/clock.h"

#include <QDateTime>
#include <QHashFunctions>

namespace orv {

std::size_t qHash(const ClinicalAge& age, std::size_t seed) noexcept
{
    return qHashMulti(seed, age.value, age.months);
}

ClinicalAge ageFromDateOfBirth(QDate dateOfBirth, QDate today)
{
    const int by = dateOfBirth.year(), bm = dateOfBirth.month(), bd = dateOfBirth.day();
    const int ty = today.year(), tm = today.month(), td = today.day();
    int years = ty - by;
    // The birthday is still to come this year: born 15 June 2020, on 14 June 2024 the age is 4 - 1
    // = 3.
    if (tm < bm || (tm == bm && td < bd))
        --years;
    if (years > 0)
        return {years, false};
    int months = 12 * (ty - by) + (tm - bm);
    // The last month is not complete: born 20 November 2023, on 10 February 2024 this is 12 + (2 -
    // 11) = 3, less one, so 2 months.
    if (td < bd)
        --months;
    return {std::max(months, 0), true};
}

ClinicalAge ageFromDateOfBirth(QDate dateOfBirth, const Clock& clock)
{
    return ageFromDateOfBirth(dateOfBirth, localToday(clock));
}

QDate estimatedDateOfBirth(ClinicalAge age, QDate today)
{
    // Counting back from the first of the month always lands in the right month; the day is cut
    // afterwards. One month before 31 March goes to 1 February, then to the 28th or 29th.
    const QDate firstOfMonth(today.year(), today.month(), 1);
    const QDate target = age.months ? firstOfMonth.addMonths(-age.value) : firstOfMonth.addYears(-age.value);
    return QDate(target.year(), target.month(), std::min(today.day(), target.daysInMonth()));
}

QDate estimatedDateOfBirth(ClinicalAge age, const Clock& clock)
{
    return estimatedDateOfBirth(age, localToday(clock));
}

std::optional<ClinicalAge> printedPatientAge(std::optional<QDate> dateOfBirth, std::optional<int> ageYears,
                                             const Clock& clock)
{
    if (dateOfBirth && dateOfBirth->isValid())
        return ageFromDateOfBirth(*dateOfBirth, clock);
    if (ageYears)
        return ClinicalAge{*ageYears, false};
    return std::nullopt;
}

std::optional<QDate> clinicalValueDate(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto it = value.find("date");
    if (it == value.end() || !it->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
    QDate date;
    // Ten characters fit a plain yyyy-MM-dd; longer text is read as a date-time whose date is kept
    // as written, not converted to local time.
    if (text.size() == 10)
        date = QDate::fromString(text, Qt::ISODate);
    else if (text.size() > 10)
        date = QDateTime::fromString(text, Qt::ISODateWithMs).date();
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<ClinicalAge> ageFromStages(const QList<clinical::StageView>& stages, const Clock& clock)
{
    for (const auto& stage : stages) {
        for (const auto& component : stage.components) {
            if (component.propertyKey != QLatin1String("date_of_birth") || !component.value)
                continue;
            // An unusable date does not end the search, as a later component may hold a usable
            // one.
            if (const auto date = clinicalValueDate(*component.value))
                return ageFromDateOfBirth(*date, clock);
        }
    }
    return std::nullopt;
}

} // namespace orv
