#pragma once
// Without test framework: the gallery's sweep reads the same faults.
#include <QString>
#include <QStringList>

class QWidget;

namespace orv::test {

// Every shown control under root that a person can operate (it takes the
// focus or a click: a button, a kit control with an action, a widget with
// the click cursor) as the platform's accessibility sees it: one line per
// control without an interface, with the role of a plain client area or
// blank space, or with an empty name, naming its class, object name and the
// nearest named parent. Root must be shown.
QStringList accessibilityFaults(const QWidget& root);

} // namespace orv::test
