#pragma once
#include "features/notifications/presentation/state/notifications_bloc.h"

#include "core/async/subscription.h"
#include "core/time/timer_source.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace orv {

class AnimatedValue;
class NotificationToastStack;

namespace notifications_detail {

// One toast: slides in from the right while it fades in, leaves after 6 s
// (not while the mouse rests on it), closes at most once, and opens the
// panel when clicked anywhere but its close cross.
class AnimatedToast : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 372;
    static constexpr int kCardHeight = 90;
    // Room for the shadow around the card.
    static constexpr int kMarginSide = 24;
    static constexpr int kMarginTop = 14;
    static constexpr int kMarginBottom = 34;

    AnimatedToast(AppNotification notification, NotificationToastStack& stack, TimerSource& timers,
                  QWidget* parent);

    const AppNotification& notification() const { return notification_; }
    // A second arrival of the same notification: new content, a fresh timer.
    void replace(AppNotification notification);
    bool isLeaving() const { return leaving_; }
    bool timerArmed() const { return closeTimer_.active(); }
    // Where the card stands in the stack (its bottom edge, from the layer's top).
    void setSlot(double cardBottom, bool glide);
    double slotBottom() const;
    // The card's rectangle in the toast, and its parts.
    QRectF cardRect() const;
    QRectF closeRect() const;
    QRectF viewRect() const;
    // 0 out of place, 1 in place.
    double entrance() const { return entrance_; }

    void close();
    void open();

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void place();
    void armTimer();
    QRectF mirrored(const QRectF& r) const;
    QPixmap shadow(bool dark);

    AppNotification notification_;
    NotificationToastStack* stack_;
    ScopedTimer closeTimer_;
    QVariantAnimation* entry_;
    AnimatedValue* y_;
    double entrance_ = 0;
    bool leaving_ = false;
    bool pressed_ = false;
    QPixmap shadow_;
    bool shadowDark_ = false;
};

} // namespace notifications_detail

// The overlay layer of the root window holding the toasts, oldest first, at
// most three; input outside the toasts reaches the window below.
class NotificationToastStack : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxToasts = 3;
    static constexpr int kEdge = 20;
    static constexpr int kStep = 94;

    NotificationToastStack(QWidget* window, TimerSource& timers);

    void push(const AppNotification& notification);
    // Drops every toast of that notification.
    void remove(qint64 id);
    void removeAll();
    void remove(notifications_detail::AnimatedToast* toast);
    QList<notifications_detail::AnimatedToast*> toasts() const { return toasts_; }
    bool fontsReady() const { return fontsReady_; }
    void onOpened(const AppNotification& notification);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class notifications_detail::AnimatedToast;
    void layoutToasts(bool glide);
    void updateMask();
    void fontsLoaded();

    QPointer<QWidget> window_;
    TimerSource* timers_;
    QList<notifications_detail::AnimatedToast*> toasts_;
    bool fontsReady_ = false;
};

// The process's one way to show a toast. The toast host hands it the
// notifications holder (opening a toast marks its notification read).
class NotificationToaster {
public:
    static NotificationToaster& instance();

    // Shows the notification as the newest toast over the root window; none
    // before the root window exists.
    void show(const AppNotification& notification);
    // Drops every toast at once (the user who got them signed out).
    void clear();
    void setTimerSource(TimerSource* timers);
    void setBloc(NotificationsBloc* bloc);
    NotificationsBloc* bloc() const { return bloc_; }
    // The layer, once the first toast inserted it.
    NotificationToastStack* stack() const { return stack_; }

private:
    NotificationToaster() = default;

    TimerSource* timers_ = nullptr;
    QPointer<NotificationsBloc> bloc_;
    QPointer<NotificationToastStack> stack_;
};

// Wraps the router's output once: every new arrival of the holder is shown
// as a toast, and a sign-out clears them. The child is passed through
// unchanged.
class NotificationToastHost : public QWidget {
    Q_OBJECT
public:
    // The toaster's toasts run on the given timers from here on.
    NotificationToastHost(QWidget* child, NotificationsBloc& bloc, TimerSource& timers, QWidget* parent = nullptr);
    ~NotificationToastHost() override;

    QWidget* child() const { return child_; }

private:
    QPointer<NotificationsBloc> bloc_;
    QWidget* child_;
    int lastTick_;
};

} // namespace orv
