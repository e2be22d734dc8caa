#pragma once
#include <QString>

#include <optional>

namespace orv {

// A typed age in whole years: trimmed, a decimal number (a fraction is
// allowed) rounded half away from zero, kept when within 1..120.
std::optional<int> parsePatientAge(const QString& text);

} // namespace orv
