#pragma once
#include <QAccessible>
#include <QWidget>

#include <functional>
#include <optional>

namespace orv {

// Hover-and-press base of every interactive control of the kit: keeps the
// two flags and repaints when one changes. With an on-tap action the pointer
// press sets pressed, release or cancel clears it, and a release inside runs
// the action; without one only hover is tracked, with the default cursor.
// With an action it is also a stop of the Tab chain (a click does not focus
// it, so pointer use looks as before): Space, Enter or Return run the action,
// and a ring in the brand colour shows it only while focus came by Tab or
// Backtab.
class Qv2Hover : public QWidget {
    Q_OBJECT
public:
    explicit Qv2Hover(QWidget* parent = nullptr);

    void setOnTap(std::function<void()> onTap);
    bool hasTap() const { return static_cast<bool>(onTap_); }
    // The cursor while tappable (callers pass the click cursor).
    void setTapCursor(Qt::CursorShape shape);

    bool hovered() const { return hovered_; }
    bool pressed() const { return pressed_; }

    // Runs the action as a click inside would (the accessibility's press).
    void activate();

    // What the accessibility tree calls it (qv2_accessible.h): a button
    // unless told otherwise, or a picture while it neither acts nor says
    // anything.
    void setAccessibleRole(QAccessible::Role role) { role_ = role; }
    QAccessible::Role accessibleRole() const;
    // The text the control shows, its name there unless an accessible name
    // is set: the texts it paints unless a control knows better; empty for
    // an icon, which is named by its tooltip.
    virtual QString accessibleText() const;

Q_SIGNALS:
    void hoverStateChanged(bool hovered, bool pressed);

protected:
    // Called after either flag changed; repaints by default.
    virtual void hoverStateChange() { update(); }

    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void setFlags(bool hovered, bool pressed);
    void applyCursor();

    std::function<void()> onTap_;
    Qt::CursorShape tapCursor_ = Qt::PointingHandCursor;
    std::optional<QAccessible::Role> role_;
    bool hovered_ = false;
    bool pressed_ = false;
};

// A Qv2Hover whose content is painted by a function of (hovered, pressed).
class Qv2HoverBox : public Qv2Hover {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRect&, bool hovered, bool pressed)>;
    explicit Qv2HoverBox(Painter painter, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Painter painter_;
};

} // namespace orv
