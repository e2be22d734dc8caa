/*
 * Formats an optional age for print; the unit flag only picks the wording, as the number is
 * printed as given, never converted.
 */
#include "core/print/sheet_age.h"

#include "core/l10n/app_localizations.h"

namespace orv {

std::optional<QString> printedAgeText(std::optional<int> value, bool inMonths, const AppLocalizations& l10n,
                                      const QString& yearsWord)
{
    if (!value)
        return std::nullopt;
    if (!inMonths)
        return QString::number(*value) + u' ' + yearsWord;
    return l10n.clinicalAgeMonths(*value);
}

} // namespace orv
