#pragma once
#include <QString>

namespace orv::gallery {

// Builds every view (matching `filter`) in the four looks and checks its
// laid-out screen: a page at the main window's smallest size and at a common
// laptop's, a part of a page at the size it is shown at. Prints each fault
// with the view, look and size; returns the number of views with a fault.
int layoutSweep(const QString& filter);

} // namespace orv::gallery
