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
// accessible name, else its visible text (Qv2Hover::accessibleText), else its
// tooltip, and pressed through the accessibility's press action as by a
// click. Installed by the first kit control; safe to call again.
void installKitAccessibility();

// The texts the widget paints itself (not its children's), in painting
// order: the name of a painted control that says something.
QString paintedText(QWidget* widget);

// What the tree calls a widget that is no Qt control: a kit control, or a
// plain widget (a row is a list item, a list a list, a modal a dialog). A
// plain widget a person operates is a button unless told otherwise, named by
// its accessible name, else the texts it paints, else those of its labels,
// else its tooltip; a dialog by its first label (its title).
void setAccessibleRoleOf(QWidget* widget, QAccessible::Role role);

// Names a control by the label shown for it: the label's current text, and
// the label as its buddy. Call again when the label's text changes.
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
// choice.
void exposePaintedOptions(QWidget* control, std::function<std::vector<PaintedOption>()> options);

} // namespace orv
