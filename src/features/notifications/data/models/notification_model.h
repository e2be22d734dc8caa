#pragma once
#include "core/json/json_view.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <variant>

namespace orv {

class Clock;

struct NotificationCtaModel {
    QString label;
    QString url;
};

// The service's notification object. fromJson throws JsonFormatError on a
// missing or non-integer "id" or a text key of another type; "cta" and the
// two times are read leniently (a creation time that cannot be read is the
// local time of reading).
struct NotificationModel {
    qint64 id = 0;
    QString title;
    QString body;
    QList<NotificationCtaModel> cta;
    QString notificationType;
    std::optional<QDateTime> readAt;
    QDateTime createdAt;

    static NotificationModel fromJson(const JsonView& json, const Clock& clock);
};

struct NotificationSnapshotEvent {
    QList<NotificationModel> entries;
};
// A "notification" frame carries the notification in its own top-level keys.
struct NotificationLiveEvent {
    NotificationModel notification;
};
using NotificationSocketEvent = std::variant<NotificationSnapshotEvent, NotificationLiveEvent>;

// A frame of a type this client does not know.
class NotificationEventFormatError : public std::runtime_error {
public:
    explicit NotificationEventFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A frame the gate let through. Throws NotificationEventFormatError for an
// unknown or absent "type" ("Unknown notification event: " + the type) and
// JsonFormatError for a mistyped key.
NotificationSocketEvent readNotificationSocketEvent(const JsonView& frame, const Clock& clock);

} // namespace orv
