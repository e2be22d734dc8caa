#pragma once
#include <QString>

namespace orv::gallery {

// Builds every view (matching `filter`) in English and in Arabic and reads
// the window and the dialogs it opened as the platform's accessibility
// does: prints every control a person can operate that has no role or no
// name, with the view and the language; returns their number.
int accessibilitySweep(const QString& filter);

} // namespace orv::gallery
