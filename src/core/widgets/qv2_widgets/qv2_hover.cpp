/*
 * Turns pointer, keyboard and focus events into two flags, hovered and pressed, and runs the tap
 * action on a left release inside or a plain Space, Return or Enter. Flag changes go through
 * setFlags, which returns early when neither differs and otherwise calls the virtual hook and then
 * emits the signal. Whether an action is set also decides the cursor, the Tab stop and, unless one
 * is given, the accessible role. The box variant hands the flags to a painter function on each
 * paint.
 */
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include "core/widgets/qv2_widgets/qv2_accessible.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orv {

Qv2Hover::Qv2Hover(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    installKitAccessibility();
}

void Qv2Hover::activate()
{
    if (!onTap_)
        return;
    // The action may replace or delete this control; copy it first.
    auto tap = onTap_;
    tap();
}

QString Qv2Hover::accessibleText() const { return paintedText(const_cast<Qv2Hover*>(this)); }

QAccessible::Role Qv2Hover::accessibleRole() const
{
    if (role_)
        return *role_;
    return onTap_ || !accessibleText().isEmpty() || !accessibleName().isEmpty() ? QAccessible::Button
                                                                                 : QAccessible::Graphic;
}

void Qv2Hover::setOnTap(std::function<void()> onTap)
{
    onTap_ = std::move(onTap);
    // Removing the action in mid-press ends the press here, so the later release finds pressed_
    // false and goes to the base class.
    if (!onTap_ && pressed_)
        setFlags(hovered_, false);
    applyCursor();
}

void Qv2Hover::setTapCursor(Qt::CursorShape shape)
{
    tapCursor_ = shape;
    applyCursor();
}

void Qv2Hover::applyCursor()
{
    if (onTap_)
        setCursor(tapCursor_);
    else
        unsetCursor();
    // A stop of the Tab chain while it acts; a focus policy of a subclass's
    // own (a field, a click-focused list) is left as it chose.
    if (focusPolicy() == Qt::NoFocus || focusPolicy() == Qt::TabFocus)
        setFocusPolicy(onTap_ ? Qt::TabFocus : Qt::NoFocus);
}

void Qv2Hover::focusInEvent(QFocusEvent* e)
{
    QWidget::focusInEvent(e);
    showKeyboardFocus(this, e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason);
}

void Qv2Hover::focusOutEvent(QFocusEvent* e)
{
    QWidget::focusOutEvent(e);
    showKeyboardFocus(this, false);
}

void Qv2Hover::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    // Keypad Enter carries KeypadModifier, so that bit is masked out; Shift+Enter or Ctrl+Space
    // still fail the test and go to the base class.
    if (onTap_ && isEnabled() && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
        && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        e->accept();
        // Must stay the last use of this control here, since the action may delete it.
        activate();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Qv2Hover::setFlags(bool hovered, bool pressed)
{
    if (hovered == hovered_ && pressed == pressed_)
        return;
    hovered_ = hovered;
    pressed_ = pressed;
    // Both fields are stored first, so a hook or listener that calls hovered() or pressed() reads
    // the new state.
    hoverStateChange();
    Q_EMIT hoverStateChanged(hovered_, pressed_);
}

void Qv2Hover::enterEvent(QEnterEvent* e)
{
    QWidget::enterEvent(e);
    setFlags(true, pressed_);
}

void Qv2Hover::leaveEvent(QEvent* e)
{
    QWidget::leaveEvent(e);
    setFlags(false, pressed_);
}

void Qv2Hover::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !onTap_) {
        QWidget::mousePressEvent(e);
        return;
    }
    e->accept();
    setFlags(hovered_, true);
}

void Qv2Hover::mouseMoveEvent(QMouseEvent* e)
{
    // Once a drag has cancelled the press, moving back inside does not restore it, and the release
    // then runs nothing.
    QWidget::mouseMoveEvent(e);
    // Dragging off the control cancels the tap.
    if (pressed_ && !rect().contains(e->position().toPoint()))
        setFlags(false, false);
}

void Qv2Hover::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !pressed_) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    e->accept();
    // The press is cleared before the action runs, because afterwards this control may no longer
    // exist.
    setFlags(hovered_, false);
    if (rect().contains(e->position().toPoint()))
        activate();
}

void Qv2Hover::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    // A disabled widget gets no mouse events, so no release would come to clear the flags.
    if (e->type() == QEvent::EnabledChange && !isEnabled())
        setFlags(false, false);
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::LocaleChange
        || e->type() == QEvent::FontChange || e->type() == QEvent::LayoutDirectionChange) {
        updateGeometry();
        update();
    }
}

Qv2HoverBox::Qv2HoverBox(Painter painter, QWidget* parent) : Qv2Hover(parent), painter_(std::move(painter)) {}

void Qv2HoverBox::paintEvent(QPaintEvent*)
{
    // Calling an empty std::function would throw, so a box without a painter draws nothing.
    if (!painter_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    painter_(p, rect(), hovered(), pressed());
}

} // namespace orv
