#pragma once
#include <QString>

#include <Qt>

class QLabel;
class QPlainTextEdit;
class QTextEdit;
class QWidget;

namespace orv {

// Keeps a multi-line text field's lines at the page's start edge, now and
// after every later direction change, each line read in its own script's
// direction (an English line on an Arabic page still reads left to right). Qt's
// text layouts never mirror a field's alignment with the page, so without this
// an Arabic page shows the text at the left edge.
void keepTextAtStartEdge(QPlainTextEdit* edit);
void keepTextAtStartEdge(QTextEdit* edit);

// The same for a label that shows data (a name, a title, a date, a file
// name): it stands at the interface's start side whatever the script of its
// text, keeping its vertical alignment. Qt aligns a plain label by its own
// text's direction, so an English name on an Arabic page would sit at the left.
void keepTextAtStartEdge(QLabel* label);
// A number shown as data (a phone): read left to right in both languages,
// standing at the page's start side as the label above, following the
// page's later direction changes.
void keepNumberAtStartEdge(QLabel* label);

// Drawing flags for painted text that holds data (a name, a message, a
// note) on a page of the given direction: it stands at the page's start side
// and reads in its own direction (its first strong character's; the page's
// when it has none), so an English name keeps its full stop and ellipsis at
// its end on an Arabic page. `flags` adds the vertical alignment and wrapping.
int startEdgeTextFlags(Qt::LayoutDirection page, const QString& text, int flags = Qt::AlignVCenter);

// Lays a control out left to right in both languages, as dates, codes and
// phone numbers with their dial code are, and marks it so: a reader of the
// laid-out screen tells it from a row that lost the page's direction.
void keepLeftToRight(QWidget* control);
bool isLeftToRightByDesign(const QWidget& control);

} // namespace orv
