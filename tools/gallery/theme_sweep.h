#pragma once
#include <QString>

namespace orv::gallery {

// Builds every view (matching `filter`) in one theme, switches the
// application to the other as a user switches, and compares the window's
// pixels, widget by widget, with the view built in that theme from the same
// data, in both directions. Prints "differs: <view>, <direction>" and the
// innermost widgets that paint differently; returns the number of views that
// differ.
int themeSweep(const QString& filter);

} // namespace orv::gallery
