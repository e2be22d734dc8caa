/*
 * Feeds literal JSON through the notification model and mapper, and through the socket frame
 * reader, and checks the entities, events and exceptions that come out. A fixed clock is passed to
 * both readers, so a time filled in for a missing one can be compared exactly. Optional times and
 * call-to-action lists may be malformed without harm, while ids and texts of the wrong type raise
 * JsonFormatError. The last test pins the paths built for the read request and the socket.
 */
#include "features/notifications/data/mappers/notification_mapper.h"
#include "features/notifications/data/models/notification_model.h"

#include "core/util/api_endpoints.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

const test::VirtualTime kReading(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));

AppNotification read(const char* json)
{
    return NotificationModelMapper::toEntity(NotificationModel::fromJson(JsonView(Json::parse(json)), kReading));
}

} // namespace

TEST(NotificationWire, ReaderTakesTextsStrictlyAndCtaAndTimesLeniently)
{
    const AppNotification bare = read(R"({"id": 7})");
    EXPECT_EQ(bare.id, 7);
    EXPECT_EQ(bare.title, QString());
    EXPECT_EQ(bare.body, QString());
    EXPECT_EQ(bare.type, QString());
    EXPECT_TRUE(bare.ctas.isEmpty());
    EXPECT_TRUE(bare.isUnread());
    EXPECT_EQ(bare.createdAt, kReading.now().toLocalTime());

    // Of the four cta elements the string and the number drop out, which leaves the two objects; a
    // null url is accepted. The unknown key "extra" is ignored.
    const AppNotification full = read(R"({"id": 8, "title": "Booked", "body": "Thursday", "notification_type":
        "appointment_booked", "cta": ["open", {"label": "View", "url": "https://x"}, 3, {"url": null}],
        "read_at": "2026-02-01T10:00:00Z", "created_at": "2026-02-01T09:00:00+03:00", "extra": [1]})");
    EXPECT_EQ(full.title, QStringLiteral("Booked"));
    EXPECT_EQ(full.type, QStringLiteral("appointment_booked"));
    ASSERT_EQ(full.ctas.size(), 2) << "elements that are not objects are skipped";
    EXPECT_EQ(full.ctas[0].label, QStringLiteral("View"));
    EXPECT_EQ(full.ctas[1].label, QString());
    EXPECT_EQ(full.readAt, QDateTime(QDate(2026, 2, 1), QTime(10, 0), Qt::UTC).toLocalTime());
    // 09:00 at +03:00 is 06:00 UTC. QDateTime compares instants, so this passes whatever the time
    // spec, and the next line checks the conversion to local time separately.
    EXPECT_EQ(full.createdAt, QDateTime(QDate(2026, 2, 1), QTime(6, 0), Qt::UTC));
    EXPECT_EQ(full.createdAt.timeSpec(), Qt::LocalTime);

    // createdNow says whether created_at fell back to the reading time. In the last row a
    // timestamp without an offset still parses, so it is false there, and a cta that is not an
    // array counts as none.
    struct Lenient {
        const char* json;
        bool unread;
        bool createdNow;
        int ctas;
    } lenient[] = {
        {R"({"id":1,"read_at":"","created_at":""})", true, true, 0},
        {R"({"id":1,"read_at":12,"created_at":false})", true, true, 0},
        {R"({"id":1,"read_at":"soon","created_at":"later"})", true, true, 0},
        {R"({"id":1,"read_at":null,"created_at":null,"cta":{"label":"x"}})", true, true, 0},
        {R"({"id":1,"cta":"x","created_at":"2026-01-01T08:00:00"})", true, false, 0},
    };
    for (const auto& c : lenient) {
        const AppNotification n = read(c.json);
        EXPECT_EQ(n.isUnread(), c.unread) << c.json;
        EXPECT_EQ(n.createdAt == kReading.now().toLocalTime(), c.createdNow) << c.json;
        EXPECT_EQ(n.ctas.size(), c.ctas) << c.json;
    }

    // Leniency for cta stops at the element: a non-object is skipped, but an object whose label is
    // a number throws.
    for (const char* bad : {R"({"title":"x"})", R"({"id":"7"})", R"({"id":7.5})", R"({"id":7,"title":3})",
                            R"({"id":7,"body":[]})", R"({"id":7,"notification_type":{}})",
                            R"({"id":7,"cta":[{"label":1}]})", R"([1])"})
        EXPECT_THROW(read(bad), JsonFormatError) << bad;
}

TEST(NotificationWire, FramesAreSnapshotsOrNotificationsInTheirOwnKeys)
{
    const auto frame = [](const char* json) { return readNotificationSocketEvent(JsonView(Json::parse(json)), kReading); };

    // std::get throws when the event is of another kind, so it also checks which one was read. The
    // "x" entry is skipped, which puts id 2 at index 1.
    const auto snapshot = std::get<NotificationSnapshotEvent>(
        frame(R"({"type":"snapshot","seq":1,"entries":[{"id":1},"x",{"id":2,"title":"b"}]})"));
    ASSERT_EQ(snapshot.entries.size(), 2);
    EXPECT_EQ(snapshot.entries[1].title, QStringLiteral("b"));
    for (const char* empty : {R"({"type":"snapshot"})", R"({"type":"snapshot","entries":null})"})
        EXPECT_TRUE(std::get<NotificationSnapshotEvent>(frame(empty)).entries.isEmpty()) << empty;

    // The notification's fields sit beside type and seq in one object. Since type names the frame,
    // the notification's own type is read from notification_type.
    const auto live = std::get<NotificationLiveEvent>(
        frame(R"({"type":"notification","seq":4,"id":9,"title":"t","notification_type":"referral_sent"})"));
    EXPECT_EQ(live.notification.id, 9);
    EXPECT_EQ(live.notification.notificationType, QStringLiteral("referral_sent"));

    // An absent type and a null one both give "null" in the message; a type that is not a string
    // is a JsonFormatError instead, as the last loop checks.
    struct Unknown {
        const char* json;
        const char* message;
    } unknown[] = {
        {R"({"type":"heartbeat_ack"})", "Unknown notification event: heartbeat_ack"},
        {R"({"seq":3})", "Unknown notification event: null"},
        {R"({"type":null})", "Unknown notification event: null"},
    };
    for (const auto& c : unknown) {
        try {
            frame(c.json);
            // Without this, a frame that is wrongly accepted would pass unnoticed, because the
            // expectation in the handler would not run.
            ADD_FAILURE() << c.json;
        } catch (const NotificationEventFormatError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
    for (const char* bad : {R"({"type":5})", R"({"type":"snapshot","entries":{}})",
                            R"({"type":"snapshot","entries":[{"id":"1"}]})", R"({"type":"notification"})"})
        EXPECT_THROW(frame(bad), JsonFormatError) << bad;
}

TEST(NotificationWire, PathsCarryNoClinic)
{
    EXPECT_EQ(ApiEndpoints::notificationRead(7), QStringLiteral("/notifications/7/read"));
    EXPECT_EQ(ApiEndpoints::notificationsSocket(ApiHosts{.webSocket = QStringLiteral("wss://live.example")}),
              QStringLiteral("wss://live.example/ws/notifications/"));
}
