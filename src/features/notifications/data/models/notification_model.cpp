/*
 * Decodes the service's notification JSON, both for REST answers and for live frames. A socket
 * frame is first sorted by its "type", then its notifications go through the same fromJson as the
 * REST list. Absent texts become empty strings and unreadable times are tolerated, while a bad id
 * stops the decoding.
 */
#include "features/notifications/data/models/notification_model.h"

#include "core/time/clock.h"
#include "core/util/wire_time.h"

namespace orv {

namespace {
QString text(const JsonView& json)
{
    return json.optString().value_or(QString());
}

std::optional<QDateTime> localTime(const JsonView& json)
{
    // Existence is tested before raw() is consulted, and a non-string value gives none instead of
    // an error.
    if (!json.exists() || !json.raw().is_string())
        return std::nullopt;
    const auto instant = parseServiceInstant(json.string());
    if (!instant)
        return std::nullopt;
    return toLocalDateTime(*instant);
}
} // namespace

NotificationModel NotificationModel::fromJson(const JsonView& json, const Clock& clock)
{
    const JsonView o = json.object();
    NotificationModel m;
    m.id = o["id"].int64();
    m.title = text(o["title"]);
    m.body = text(o["body"]);
    if (const JsonView cta = o["cta"]; cta.exists() && cta.raw().is_array()) {
        for (const auto& entry : cta.array()) {
            // Skips a malformed entry without losing the notification it belongs to.
            if (!entry.raw().is_object())
                continue;
            m.cta.append(NotificationCtaModel{.label = text(entry["label"]), .url = text(entry["url"])});
        }
    }
    m.notificationType = text(o["notification_type"]);
    m.readAt = localTime(o["read_at"]);
    // The field is not optional, and the list is sorted by it, so a missing time falls back to
    // now.
    m.createdAt = localTime(o["created_at"]).value_or(clock.now().toLocalTime());
    return m;
}

NotificationSocketEvent readNotificationSocketEvent(const JsonView& frame, const Clock& clock)
{
    const JsonView o = frame.object();
    // An absent type stays none, which equals neither known name and ends in the throw below as
    // "null".
    const std::optional<QString> type = o["type"].optString();
    if (type == QLatin1String("snapshot")) {
        NotificationSnapshotEvent snapshot;
        // Missing entries give an empty snapshot, and elements that are not objects are skipped,
        // unlike in the REST list.
        for (const auto& entry : o["entries"].optArray().value_or(std::vector<JsonView>{}))
            if (entry.raw().is_object())
                snapshot.entries.append(NotificationModel::fromJson(entry, clock));
        return snapshot;
    }
    if (type == QLatin1String("notification"))
        return NotificationLiveEvent{NotificationModel::fromJson(o, clock)};
    throw NotificationEventFormatError(QStringLiteral("Unknown notification event: ")
                                       + type.value_or(QStringLiteral("null")));
}

} // namespace orv
