#pragma once
#include <QString>

#include <optional>

namespace orv {

class AppLocalizations;

// A patient's age as a sheet prints it, in Latin digits: years with the
// sheet's own word, months through the catalogue's plural; none without a
// value.
std::optional<QString> printedAgeText(std::optional<int> value, bool inMonths, const AppLocalizations& l10n,
                                      const QString& yearsWord);

} // namespace orv
