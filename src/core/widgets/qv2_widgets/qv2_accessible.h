#pragma once
#include <QAccessible>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QWidget;

namespace orv {

// The kit's painted controls in the platform's accessibility tree (UI
// Automation, AT-SPI): Qt gives a plain widget the role of a client area and
// no name, so a screen reader would find none of them. A Qv2Hover is a button
// (a picture while it neither acts nor says anything), named by its
// accessible name, else its tooltip (the label of an icon), else its visible
// text (Qv2Hover::accessibleText), else its parts' texts, and pressed
// through the accessibility's press action as by a click. Installed by the
// first kit control; safe to call again.
void installKitAccessibility();

// The texts the widget paints itself (not its children's), in painting
// order: the name of a painted control that says something.
QString paintedText(QWidget* widget);

// What the tree calls a widget that is no Qt control: a kit control, or a
// plain widget (a row is a list item, a list a list, a modal a dialog). A
// plain widget a person operates is a button unless told otherwise, named by
// its accessible name, else its tooltip, else the texts it paints, else
// those of its labels; a dialog or a page (a pane) by its first label (its
// title). A widget of any class may be marked, a painted grid as a table.
void setAccessibleRoleOf(QWidget* widget, QAccessible::Role role);

// Tells the tree a control's state: a check box or switch is checked while
// on, a tab selected while chosen. Call at every change.
void setAccessibleChecked(QWidget* control, bool checked);

// Labels an icon-only control: its tooltip, and so its name, is label(),
// asked again whenever the control's language changes.
void labelIcon(QWidget* control, std::function<QString()> label);
// Names a control that shows no text of its own where a tooltip would be in
// the way (a list): name() is asked again whenever its language changes.
void nameByText(QWidget* control, std::function<QString()> name);

// Shows or hides the ring of keyboard focus over a control: drawn over it
// in the brand colour, so the control's own look stays as it is. Controls
// show it while the focus came by Tab or Backtab.
void showKeyboardFocus(QWidget* control, bool shown);

// Names a control by the label shown for it: the label's current text, and
// the label as its buddy; for an editor made of parts, the text fields in
// it. Call again when the label's text changes. A text field named neither
// so nor by hand is named by its placeholder, kept as the hint changes.
void nameByLabel(QLabel* label, QWidget* control);

// One option of a painted control made of options side by side (a
// segmented switch).
struct PaintedOption {
    QString name;
    // In the control's coordinates.
    QRect rect;
    bool checked = false;
    std::function<void()> press;
};

// Shows such a control in the tree as a group, named by its accessible name
// or else its options' names, holding one radio button per option: named
// by its label, checked while selected, pressed as by a click on it. The
// options are read at each question, so they follow the language and the
// choice. The control becomes a Tab stop: the arrow keys press the option
// beside the chosen one (in the interface's direction), Space or Enter the
// next one.
void exposePaintedOptions(QWidget* control, std::function<std::vector<PaintedOption>()> options);

// A list that builds the widgets of its rows only near the view: the tree
// holds every row all the same, in reading order, each with its own role,
// name and actions (the row's controls). `count` is the number of rows;
// `row(i, build)` is row i's widget, built first when `build` asks and it
// is not yet (a screen reader reaching a row off the view), else null when
// it is not built. The list is a list named by its accessible name.
struct ListRows {
    std::function<int()> count;
    std::function<QWidget*(int index, bool build)> row;
};
void exposeListRows(QWidget* list, ListRows rows);

} // namespace orv
