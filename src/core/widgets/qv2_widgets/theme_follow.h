#pragma once
#include <functional>

class QWidget;

namespace orv {

class Qv2Palette;

// Runs `apply` with the design palette of the theme reaching `widget`, now
// and each time that theme's brightness changes afterwards: a theme switch
// sends every widget a palette and a style change, shown or hidden, whether
// the shell is rebuilt or not. `apply` sets again what the widget took from
// the theme (a style sheet, a child's colour, an icon) and goes with the
// widget. A widget that only paints needs none of it: it asks
// `Qv2Palette::of(this)` when it paints.
void followTheme(QWidget* widget, std::function<void(const Qv2Palette&)> apply);
// The same, in place of what an earlier call with the same key set up on the
// widget (a label styled again keeps one colour); no `apply` only ends it.
void followTheme(QWidget* widget, const char* key, std::function<void(const Qv2Palette&)> apply);

} // namespace orv
