#pragma once
#include "core/json/json_view.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orv {

class AppLocalizations;
class Clock;

enum class ClinicalInputKind { date, age, text, integer, decimal, textList };
enum class ClinicalChipTone { danger, warning, neutral };
enum class ClinicalSuggestionList { allergens, chronicDiseases };

// How one known component is typed in and how its stored value reads.
struct ClinicalFieldSpec {
    // Number fields only: the key of the number in the value, also the
    // unit's machine name.
    std::optional<QString> valueKey;
    // A text field that gets the complaint editor with suggestions.
    bool multiline = false;
    std::optional<ClinicalSuggestionList> suggestions;
    ClinicalChipTone chipTone = ClinicalChipTone::neutral;
    ClinicalInputKind inputKind = ClinicalInputKind::text;
    std::function<QString(const AppLocalizations&)> unitLabel;
    bool showsTierCaption = true;

    QString unitText(const QLocale& locale) const;
};

// The field description of a component id (exact match), or none for a
// component this build does not know.
const ClinicalFieldSpec* clinicalFieldSpec(const QString& componentId);

// The Arabic text in an Arabic interface, the English one otherwise.
QString clinicalLabel(const QLocale& locale, const QString& ar, const QString& en);

// The display text of a stored value, or none when it has no readable form
// (no value, an unknown component, or a value of the wrong shape).
std::optional<QString> clinicalValueText(const QLocale& locale, const QString& componentId,
                                         const std::optional<Json>& value, const Clock& clock);

// The items of a list value: its "items" texts trimmed, blanks dropped, in
// stored order; none when the value holds no list.
QStringList clinicalListItems(const std::optional<Json>& value);

// 70.0 as "70", 36.6 as "36.6".
QString trimmedDecimal(double number);

// The whole number a stored value stands for: an integer, or a finite number
// with a zero fraction (a 72 that came back as 72.0 from a stored column or
// another serializer). None for anything else or beyond 64 bits.
std::optional<qint64> clinicalWholeNumber(const Json& value);

} // namespace orv
