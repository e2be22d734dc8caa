#pragma once
#include "core/util/launchers.h"

class QWidget;

namespace orv {

// A launcher's context for a screen: its language, and its failures shown as
// snackbars on it while it still exists.
LaunchContext snackbarLaunchContext(QWidget* screen);

} // namespace orv
