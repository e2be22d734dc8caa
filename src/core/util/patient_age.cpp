#include "core/util/patient_age.h"

#include <cmath>

namespace orv {

std::optional<int> parsePatientAge(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::round(value);
    if (rounded < 1 || rounded > 120)
        return std::nullopt;
    return int(rounded);
}

} // namespace orv
