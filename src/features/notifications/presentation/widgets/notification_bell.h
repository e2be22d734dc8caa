#pragma once
#include "features/notifications/presentation/state/notifications_bloc.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/windows/shell_deps.h"

#include <QPointer>

namespace orv {

class AnimatedValue;

// The sidebar's bell: compact (icon, tooltip) or with its label, an
// active, hovered or plain background, and the unread badge.
class NotificationBell : public Qv2Hover {
    Q_OBJECT
public:
    NotificationBell(NotificationBellSettings settings, NotificationsBloc& bloc, QWidget* parent = nullptr);

    const NotificationBellSettings& settings() const { return settings_; }
    // Empty without unread notifications.
    QString badgeText() const { return badge_; }
    // How often the badge was made anew.
    int badgeBuilds() const { return badgeBuilds_; }
    QColor fillTarget() const;
    QColor contentColor() const;
    QRectF badgeRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void hoverStateChange() override;
    void changeEvent(QEvent* e) override;

private:
    void follow();
    QString label() const;

    NotificationBellSettings settings_;
    QPointer<NotificationsBloc> bloc_;
    int unread_ = -1;
    QString badge_;
    int badgeBuilds_ = 0;
    QColor from_;
    QColor to_;
    AnimatedValue* fade_;
};

} // namespace orv
