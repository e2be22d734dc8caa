#pragma once
// What a user sees of a window: the texts of its shown labels, buttons,
// fields, tabs and boxes, and of the dialogs it opened. The language sweeps
// compare a switched screen with one built in the new language by them.
#include <QStringList>

class QWidget;

namespace orv {

// Each shown text as "<class>: <text>"; with `onScreenOnly`, only those not
// scrolled out of their view (a long list builds its far rows when it likes).
QStringList visibleTexts(QWidget& window, bool onScreenOnly = false);

// What a switched screen shows that the screen built in the new language
// does not, and the other way round, one line each; empty when they agree.
QStringList textDifferences(const QStringList& switched, const QStringList& built);

} // namespace orv
