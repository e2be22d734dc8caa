#pragma once
#include <QString>

class QWidget;

namespace orv::gallery {

struct Entry;
struct Look;

// Lets the events a build or a switch queued run.
void settle();

// A window sized, themed and localized for the look, as the gallery renders it.
void prepare(QWidget& window, const Entry& entry, const Look& look);

// Hides whatever the view opened over the window.
void closeDialogsOf(QWidget& window);

// Builds every view (matching `filter`) in one language, switches it to the
// other as a user switches, and compares what it shows with the view built
// in that language from the same data, in both directions. Prints each
// difference; returns the number of views that differ.
int languageSweep(const QString& filter);

} // namespace orv::gallery
