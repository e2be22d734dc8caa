#pragma once
#include <functional>

class QWidget;

namespace orv {

// Runs `apply` each time the language reaching `widget` changes: a switch
// sends every widget without a locale of its own a locale change, shown or
// hidden, in a tab kept alive or in a dialog, and `apply` sets again the
// texts, numbers and dates the widget took from the old language (or builds
// its contents again). A locale change that keeps the language (a widget
// moved under a parent of the same language) runs nothing. `apply` goes with
// the widget.
void reapplyOnLanguageChange(QWidget* widget, std::function<void()> apply);

} // namespace orv
