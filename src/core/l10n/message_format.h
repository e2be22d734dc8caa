#pragma once
// What the generated catalogues call: plural selection and the plain text of
// a number placeholder.
#include <QString>
#include <QStringView>

namespace orv {

enum class PluralForm { Zero, One, Two, Few, Many, Other };

// The forms a plural message defines besides "other", which it always has.
struct PluralForms {
    bool zero = false;
    bool one = false;
    bool two = false;
    bool few = false;
    bool many = false;

    bool has(PluralForm form) const;
};

// The language's own category of n: English one/other; Arabic the CLDR
// zero/one/two/few/many/other. Any other language is treated as English.
PluralForm pluralCategory(qint64 n, QStringView localeName);

// The form a message shows for n: an exact 0, 1 or 2 picks the zero, one or
// two form when defined; otherwise the category, falling back two -> few ->
// other and zero, one, few, many -> other.
PluralForm selectPluralForm(qint64 n, QStringView localeName, PluralForms defined);

// A real number written plainly: ASCII digits, no grouping, the shortest text
// that reads back as the same value ("2.5", "3").
QString plainNumberText(double value);

} // namespace orv
