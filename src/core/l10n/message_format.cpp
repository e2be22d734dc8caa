/*
 * Picks the plural form of a message and writes plain numbers. Selection tries exact 0, 1 and 2
 * first, then the language's category, then the fallbacks, ending at Other, which has reports as
 * defined in every case.
 */
#include "core/l10n/message_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orv {

bool PluralForms::has(PluralForm form) const
{
    switch (form) {
    case PluralForm::Zero: return zero;
    case PluralForm::One: return one;
    case PluralForm::Two: return two;
    case PluralForm::Few: return few;
    case PluralForm::Many: return many;
    case PluralForm::Other: return true;
    }
    return false;
}

PluralForm pluralCategory(qint64 n, QStringView localeName)
{
    // Expects the bare code; a name such as "ar_EG" takes the English rule.
    if (localeName == u"ar") {
        // The remainder is taken before the absolute value, so the lowest qint64 cannot overflow;
        // -103 counts like 3.
        const qint64 mod100 = std::llabs(n % 100);
        if (n == 0)
            return PluralForm::Zero;
        if (n == 1)
            return PluralForm::One;
        if (n == 2)
            return PluralForm::Two;
        // The last two digits decide: 103 is Few and 111 is Many, while 100, 101 and 102 fall
        // through to Other.
        if (mod100 >= 3 && mod100 <= 10)
            return PluralForm::Few;
        if (mod100 >= 11)
            return PluralForm::Many;
        return PluralForm::Other;
    }
    return n == 1 ? PluralForm::One : PluralForm::Other;
}

PluralForm selectPluralForm(qint64 n, QStringView localeName, PluralForms defined)
{
    // Applies in each language, so English can show a zero form although its category for 0 is
    // Other.
    if (n == 0 && defined.zero)
        return PluralForm::Zero;
    if (n == 1 && defined.one)
        return PluralForm::One;
    if (n == 2 && defined.two)
        return PluralForm::Two;
    const PluralForm category = pluralCategory(n, localeName);
    if (defined.has(category))
        return category;
    if (category == PluralForm::Two && defined.few)
        return PluralForm::Few;
    return PluralForm::Other;
}

QString plainNumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the length comes from the end pointer.
    return QString::fromLatin1(buffer, ec == std::errc() ? end - buffer : 0);
}

} // namespace orv
