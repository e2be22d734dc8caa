#pragma once
#include <QString>

class QWidget;

namespace orv {

// Layout size class by window width in logical pixels.
enum class Breakpoint { phone, tabletPortrait, tabletLandscape };

// Below 600: phone; below 840: tabletPortrait; otherwise (or not a number)
// tabletLandscape.
Breakpoint breakpointOf(double width);
// Of the window that holds `widget`.
Breakpoint breakpointOf(const QWidget* widget);
// "Breakpoint.phone" and so on.
QString toString(Breakpoint breakpoint);

} // namespace orv
