#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace orv {

// A call-to-action the service attached; nothing shows or follows it.
struct NotificationCta {
    QString label;
    QString url;
};

// One notification of the signed-in user, in local time. Unread exactly
// while readAt is none.
struct AppNotification {
    qint64 id = 0;
    QString title;
    QString body;
    QString type;
    QList<NotificationCta> ctas;
    std::optional<QDateTime> readAt;
    QDateTime createdAt;

    bool isUnread() const { return !readAt.has_value(); }
    // The only change the client makes to a notification.
    AppNotification copyWith(std::optional<QDateTime> newReadAt) const
    {
        AppNotification copy = *this;
        copy.readAt = std::move(newReadAt);
        return copy;
    }
};

// What the live channel delivers: the list sent when it opened, then each
// notification as it arrives.
struct NotificationSnapshot {
    QList<AppNotification> notifications;
};
struct NotificationReceived {
    AppNotification notification;
};
using NotificationEvent = std::variant<NotificationSnapshot, NotificationReceived>;

} // namespace orv
