#include "core/widgets/stray_wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace orv {
namespace {

bool isValueBox(const QWidget& widget)
{
    if (qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget))
        return true;
    // A scroll bar is the scrolling itself.
    return qobject_cast<const QAbstractSlider*>(&widget) && !qobject_cast<const QScrollBar*>(&widget);
}

bool sitsInScrollingArea(const QWidget& widget)
{
    for (const QWidget* up = widget.parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(up))
            return true;
        if (up->isWindow())
            break;
    }
    return false;
}

} // namespace

bool StrayWheelGuard::passesWheelOn(const QWidget& box)
{
    return isValueBox(box) && !box.hasFocus() && sitsInScrollingArea(box);
}

bool StrayWheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    const auto type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (type == QEvent::Polish) {
        // The toolkit focuses a box under the wheel before any filter sees
        // the wheel, which would then change it.
        if (isValueBox(*widget) && widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (!passesWheelOn(*widget))
        return false;
    // Taken from the box and left unaccepted, the wheel goes on to its
    // parents and so to the scrolling area.
    event->ignore();
    return true;
}

void installStrayWheelGuard(QCoreApplication& app)
{
    const QString name = QStringLiteral("StrayWheelGuard");
    if (app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* guard = new StrayWheelGuard(&app);
    guard->setObjectName(name);
    app.installEventFilter(guard);
}

} // namespace orv
