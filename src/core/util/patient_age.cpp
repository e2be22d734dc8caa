#include "core/util/patient_age.h"

#include "core/l10n/digit_localization.h"

#include <cmath>

namespace orv {

std::optional<int> parsePatientAge(const QString& text)
{
    bool ok = false;
    // An age typed on an Arabic or Persian keyboard counts like ASCII digits.
    const double value = latinizeDigits(text).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    if (rounded < 1 || rounded > 120)
        return std::nullopt;
    return int(rounded);
}

} // namespace orv
