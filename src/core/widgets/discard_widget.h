#pragma once
#include <QWidget>

namespace orv {

// Takes a child out of its window now and frees it on the next event-loop turn,
// or with its former parent if that goes first.
// Widgets rebuild their content on palette and locale changes, which Qt sends
// while it walks every widget to restyle them; deleting a child there would
// leave that walk holding a freed widget.
inline void discardWidget(QWidget* widget)
{
    if (!widget)
        return;
    QWidget* owner = widget->parentWidget();
    widget->hide();
    widget->setParent(nullptr);
    // Detached, it would outlive an owner that goes before the next turn and
    // could still be reached (a theme change) through services that went with it.
    if (owner)
        QObject::connect(owner, &QObject::destroyed, widget, [widget] { delete widget; });
    widget->deleteLater();
}

} // namespace orv
