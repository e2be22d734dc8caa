#pragma once
#include <QWidget>

namespace orv {

// Takes a child out of its window now and frees it on the next event-loop turn.
// Widgets rebuild their content on palette and locale changes, which Qt sends
// while it walks every widget to restyle them; deleting a child there would
// leave that walk holding a freed widget.
inline void discardWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace orv
