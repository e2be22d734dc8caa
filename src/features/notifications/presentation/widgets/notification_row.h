#pragma once
#include "features/notifications/domain/entities/app_notification.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"

#include <functional>

namespace orv {

class ClampedText;

// The type tile of a row or a toast card.
class NotificationTypeTile : public QWidget {
    Q_OBJECT
public:
    NotificationTypeTile(QString type, int side, double iconSize, bool dark, QWidget* parent = nullptr);
    QString type() const { return type_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString type_;
    double iconSize_;
    bool dark_;
};

// One notification of the panel: unread ones have a green border, a bold
// title and a dot, and a tap runs the action; read ones are plain and inert.
class NotificationRow : public Qv2Hover {
    Q_OBJECT
public:
    NotificationRow(AppNotification notification, bool dark, QString timeText, std::function<void()> onTap,
                    QWidget* parent = nullptr);

    const AppNotification& notification() const { return notification_; }
    QColor borderColor() const;
    int titleWeight() const;
    bool showsDot() const;
    ClampedText* titleText() const { return title_; }
    ClampedText* bodyText() const { return body_; }
    ClampedText* timeText() const { return time_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppNotification notification_;
    bool dark_;
    ClampedText* title_;
    ClampedText* body_;
    ClampedText* time_;
    QWidget* dot_;
};

} // namespace orv
