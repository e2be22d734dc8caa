/*
 * Decides how each known clinical component is entered and shown, and turns its stored JSON into
 * display text. A table built on first use maps component ids to specs. clinicalValueText looks up
 * the spec, then reads the value by its input kind, so a new component of an existing kind needs
 * only a table entry. The number and list helpers at the end read single values without a spec.
 */
#include "features/clinical/presentation/widgets/clinical_field_spec.h"

#include "core/clinical/age/clinical_age.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/app_text.h"

#include "core/l10n/app_localizations.h"

#include <QHash>

#include <cmath>
#include <cstdint>
#include <limits>

namespace orv {

namespace {

using L = AppLocalizations;

ClinicalFieldSpec number(ClinicalInputKind kind, const char* key, QString (L::*unit)() const)
{
    ClinicalFieldSpec s;
    s.inputKind = kind;
    s.valueKey = QString::fromLatin1(key);
    // The unit is kept as a pointer to a localization method and called at display time, so its
    // caption follows the language while the JSON key stays fixed.
    s.unitLabel = [unit](const L& l) { return (l.*unit)(); };
    return s;
}

ClinicalFieldSpec of(ClinicalInputKind kind)
{
    ClinicalFieldSpec s;
    s.inputKind = kind;
    return s;
}

ClinicalFieldSpec list(ClinicalSuggestionList suggestions, ClinicalChipTone tone)
{
    auto s = of(ClinicalInputKind::textList);
    s.suggestions = suggestions;
    s.chipTone = tone;
    return s;
}

const QHash<QString, ClinicalFieldSpec>& table()
{
    // The table is filled once and never changed afterwards, so pointers to its entries stay valid
    // while the program runs normally.
    static const QHash<QString, ClinicalFieldSpec> specs = [] {
        using K = ClinicalInputKind;
        QHash<QString, ClinicalFieldSpec> t;
        t.insert(QStringLiteral("dob_documented_v1"), of(K::date));
        auto estimated = of(K::age);
        estimated.showsTierCaption = false;
        t.insert(QStringLiteral("dob_estimated_v1"), estimated);
        auto complaint = of(K::text);
        complaint.multiline = true;
        t.insert(QStringLiteral("presenting_complaint_v1"), complaint);
        // Both pressures use the key "mmhg", so only the component id tells their values apart.
        t.insert(QStringLiteral("systolic_bp_v1"), number(K::integer, "mmhg", &L::clinicalUnitMmhg));
        t.insert(QStringLiteral("diastolic_bp_v1"), number(K::integer, "mmhg", &L::clinicalUnitMmhg));
        t.insert(QStringLiteral("weight_v1"), number(K::decimal, "kg", &L::clinicalUnitKg));
        t.insert(QStringLiteral("height_v1"), number(K::decimal, "cm", &L::clinicalUnitCm));
        t.insert(QStringLiteral("heart_rate_v1"), number(K::integer, "bpm", &L::clinicalUnitBpm));
        t.insert(QStringLiteral("respiratory_rate_v1"),
                 number(K::integer, "breaths_per_min", &L::clinicalUnitBreathsPerMin));
        t.insert(QStringLiteral("oxygen_saturation_v1"), number(K::integer, "percent", &L::clinicalUnitPercent));
        t.insert(QStringLiteral("temperature_v1"), number(K::decimal, "celsius", &L::clinicalUnitCelsius));
        t.insert(QStringLiteral("allergies_v1"),
                 list(ClinicalSuggestionList::allergens, ClinicalChipTone::danger));
        t.insert(QStringLiteral("chronic_diseases_v1"),
                 list(ClinicalSuggestionList::chronicDiseases, ClinicalChipTone::warning));
        return t;
    }();
    return specs;
}

const Json* member(const Json& value, const char* key)
{
    if (!value.is_object())
        return nullptr;
    const auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

QString withUnit(const QString& number, const ClinicalFieldSpec& spec, const QLocale& locale)
{
    const QString unit = spec.unitText(locale);
    // The number comes first and one space follows it, in every language. Without a unit there is
    // no trailing space.
    return unit.isEmpty() ? number : number + QLatin1Char(' ') + unit;
}

} // namespace

QString ClinicalFieldSpec::unitText(const QLocale& locale) const
{
    return unitLabel ? unitLabel(AppLocalizations::of(locale)) : QString();
}

// The match is exact and includes the version suffix: "weight_v1" is found, "weight_v2" gives
// null.
const ClinicalFieldSpec* clinicalFieldSpec(const QString& componentId)
{
    const auto& t = table();
    const auto it = t.constFind(componentId);
    return it == t.constEnd() ? nullptr : &*it;
}

QString clinicalLabel(const QLocale& locale, const QString& ar, const QString& en)
{
    return isArabicLocale(locale) ? ar : en;
}

// None means there is nothing to show: no value, an unknown component, or JSON whose shape does
// not fit the input kind.
std::optional<QString> clinicalValueText(const QLocale& locale, const QString& componentId,
                                         const std::optional<Json>& value, const Clock& clock)
{
    const auto* spec = clinicalFieldSpec(componentId);
    if (!value || !spec)
        return std::nullopt;
    const auto& l = AppLocalizations::of(locale);
    switch (spec->inputKind) {
    case ClinicalInputKind::date: {
        const auto date = clinicalValueDate(*value);
        if (!date)
            return std::nullopt;
        return DateTimeLocalization::toLocalized(*date, locale, u"yMMMd");
    }
    case ClinicalInputKind::age: {
        const auto date = clinicalValueDate(*value);
        if (!date)
            return std::nullopt;
        // The age is counted at the time of display, so the same stored date shows a higher age as
        // time passes.
        const auto age = ageFromDateOfBirth(*date, clock);
        const QString text = age.months ? l.clinicalAgeMonths(age.value) : l.clinicalAgeYears(age.value);
        // Digits are converted after the sentence is built, which covers the number already placed
        // inside it.
        return StringLocalization::toLocalized(text, locale);
    }
    case ClinicalInputKind::text: {
        const auto* text = member(*value, "text");
        if (!text || !text->is_string())
            return std::nullopt;
        const QString trimmed = QString::fromStdString(text->get<std::string>()).trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        return trimmed;
    }
    case ClinicalInputKind::integer: {
        // valueKey is read without a check because number() sets it for each integer and decimal
        // entry. An entry of either kind added without a key would break this line.
        const auto* n = member(*value, spec->valueKey->toLatin1().constData());
        if (!n || !n->is_number())
            return std::nullopt;
        if (const auto whole = clinicalWholeNumber(*n))
            return withUnit(NumLocalization::toLocalized(*whole, locale), *spec, locale);
        // A fraction in a whole-number field (98.6 from another client) is
        // shown as it was recorded, never hidden or rounded.
        const double x = n->get<double>();
        // A whole number gets here only when it does not fit 64 bits, such as 1e19, and is not
        // shown. 98.6 passes on to the line below.
        if (!std::isfinite(x) || std::trunc(x) == x)
            return std::nullopt;
        return withUnit(NumLocalization::toLocalized(x, locale), *spec, locale);
    }
    case ClinicalInputKind::decimal: {
        const auto* n = member(*value, spec->valueKey->toLatin1().constData());
        if (!n || !n->is_number())
            return std::nullopt;
        return withUnit(NumLocalization::toLocalized(n->get<double>(), locale), *spec, locale);
    }
    case ClinicalInputKind::textList: {
        // A missing list and an empty one differ: without "items" there is no text, while an empty
        // array is an answer and reads as "none reported".
        const auto* items = member(*value, "items");
        if (!items || !items->is_array())
            return std::nullopt;
        QStringList texts;
        for (const auto& item : *items) {
            if (!item.is_string())
                continue;
            const QString t = QString::fromStdString(item.get<std::string>()).trimmed();
            if (!t.isEmpty())
                texts.append(t);
        }
        if (texts.isEmpty())
            return l.clinicalNoneReported();
        return texts.join(isArabicLocale(locale) ? QStringLiteral("، ") : QStringLiteral(", "));
    }
    }
    // Each case above returns, so only a kind the switch does not name gets here.
    return std::nullopt;
}

std::optional<qint64> clinicalWholeNumber(const Json& value)
{
    // Unsigned values must be tested first: the JSON library also counts them as integers, and one
    // above the signed maximum would otherwise come out negative.
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(n);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (!value.is_number_float())
        return std::nullopt;
    const double x = value.get<double>();
    // 2^63 itself does not fit: the bound is exclusive.
    if (!std::isfinite(x) || std::trunc(x) != x || std::abs(x) >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(x);
}

QString trimmedDecimal(double number)
{
    // Below 9.0e15 a double still holds each whole number exactly, so the cast loses nothing: 70.0
    // becomes "70". Other values take the shortest text that reads back as the same double, so
    // 36.6 stays "36.6".
    if (std::isfinite(number) && number == std::round(number) && std::abs(number) < 9.0e15)
        return QString::number(qint64(std::round(number)));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// Unlike clinicalValueText, this gives an empty list both for a missing value and for an empty
// one. Order and duplicates are kept: [" Asthma ", "", 5] gives one item, "Asthma".
QStringList clinicalListItems(const std::optional<Json>& value)
{
    QStringList items;
    if (!value || !value->is_object())
        return items;
    const auto it = value->find("items");
    if (it == value->end() || !it->is_array())
        return items;
    for (const auto& item : *it) {
        if (!item.is_string())
            continue;
        const QString text = QString::fromStdString(item.get<std::string>()).trimmed();
        if (!text.isEmpty())
            items << text;
    }
    return items;
}

} // namespace orv
