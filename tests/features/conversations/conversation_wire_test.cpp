/*
 * Feeds literal JSON through the conversation readers and mappers and checks the entities, pages
 * and socket frames that come out. Text is parsed, read into a model with a fixed clock for
 * missing times, and mapped to an entity; frames stop at the variant picked by their type. The
 * tests separate input that falls back to a default, such as an unknown enum word, from input that
 * must throw, such as a missing id. No state is shared between them but the constant clock.
 */
#include "features/conversations/data/mappers/conversation_mappers.h"
#include "features/conversations/data/models/conversation_model.h"
#include "features/conversations/data/models/conversation_socket_event.h"

#include "support/virtual_time.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace orv;
using namespace std::chrono_literals;

namespace {

// A fixed clock, so that a creation time filled in by a reader can be compared exactly.
const test::VirtualTime kReading(QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC));

// The microseconds are added after the conversion because QDateTime itself holds only
// milliseconds.
WireInstant utc(int y, int mo, int d, int h, int mi, int s, qint64 micros = 0)
{
    return wireInstantFrom(QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC)) + std::chrono::microseconds(micros);
}

// Runs both stages, so an exception from either the reader or the mapper reaches the test. The
// message helper below works the same way.
Conversation conversationOf(const char* json)
{
    return ConversationModelMapper::toEntity(ConversationModel::fromJson(JsonView(Json::parse(json)), kReading));
}

ConversationMessage messageOf(const char* json)
{
    return ConversationMessageModelMapper::toEntity(
        ConversationMessageModel::fromJson(JsonView(Json::parse(json)), kReading));
}

} // namespace

// With only an id given, the other fields take their defaults: the chat state becomes the most
// restricted one, OneWay, and the creation time is the clock's.
TEST(ConversationWire, ConversationReaderFallsBackAsTheWireTableSays)
{
    const Conversation bare = conversationOf(R"({"id": 7})");
    EXPECT_EQ(bare.patientPhone, QString());
    EXPECT_EQ(bare.patientId, std::nullopt);
    EXPECT_EQ(bare.chatState, ChatState::OneWay);
    EXPECT_EQ(bare.twoWayChannel, TwoWayChannel::None);
    EXPECT_EQ(bare.createdAt, wireInstantFrom(kReading.now()));
    EXPECT_FALSE(bare.lastMessage);
    EXPECT_EQ(bare.windowClosesAt(), std::nullopt);

    struct Case {
        const char* json;
        ChatState chat;
        TwoWayChannel line;
        bool hasLastMessage;
    } cases[] = {
        {R"({"id":1,"chat_state":"freeform","two_way_channel":"clinic_number"})", ChatState::Freeform,
         TwoWayChannel::ClinicNumber, false},
        {R"({"id":1,"chat_state":"template_only","two_way_channel":"orvessa_number"})", ChatState::TemplateOnly,
         TwoWayChannel::OrvessaNumber, false},
        {R"({"id":1,"chat_state":"TEMPLATE_ONLY","two_way_channel":"Clinic_Number"})", ChatState::OneWay,
         TwoWayChannel::None, false},
        {R"({"id":1,"chat_state":null,"last_message":"x"})", ChatState::OneWay, TwoWayChannel::None, false},
        {R"({"id":1,"last_message":{"id":5,"conversation_id":1}})", ChatState::OneWay, TwoWayChannel::None, true},
    };
    for (const auto& c : cases) {
        const Conversation read = conversationOf(c.json);
        EXPECT_EQ(read.chatState, c.chat) << c.json;
        EXPECT_EQ(read.twoWayChannel, c.line) << c.json;
        EXPECT_EQ(read.lastMessage.has_value(), c.hasLastMessage) << c.json;
    }
}

// Times are read more leniently than other keys: the number 17 as creation time does not throw but
// gives the clock's time, as if the key were missing.
TEST(ConversationWire, TimeKeysThatAreNotReadableTextsAreAbsent)
{
    const Conversation c = conversationOf(R"({"id":1,"last_inbound_at":"","created_at":17})");
    EXPECT_EQ(c.lastInboundAt, std::nullopt);
    EXPECT_EQ(c.windowClosesAt(), std::nullopt);
    EXPECT_EQ(c.createdAt, wireInstantFrom(kReading.now()));
}

// 22:15:00.250+01:00 is 21:15:00.250 UTC, and 86,400 s later it is 21:15:00.250 UTC on the 29th.
// Adding a calendar day in local time would give 22:15 at +02:00, which is 20:15 UTC and an hour
// too early.
TEST(ConversationWire, ReplyWindowIsTwentyFourHoursOfElapsedTimeAcrossAClockChange)
{
    // 29 March 2026 is a 23-hour day in central Europe; the window is not a calendar day.
    const Conversation c = conversationOf(R"({"id":1,"last_inbound_at":"2026-03-28T22:15:00.250+01:00"})");
    ASSERT_TRUE(c.windowClosesAt());
    EXPECT_EQ(*c.windowClosesAt() - *c.lastInboundAt, 86'400s);
    EXPECT_EQ(*c.windowClosesAt(), utc(2026, 3, 29, 21, 15, 0, 250000));
}

// A conversation needs an id, and a message needs an id and a conversation id. Optional keys may
// be missing, but these throw when present with the wrong type; numbers and texts are not
// converted into each other.
TEST(ConversationWire, MissingOrMistypedRequiredKeysAreFormatErrors)
{
    const char* conversations[] = {
        R"({})",
        R"({"id":"7"})",
        R"({"id":7,"patient_phone":9647701234567})",
        R"({"id":7,"patient_name":false})",
        R"({"id":7,"last_message":{"id":5}})",
        R"([])",
    };
    for (const char* json : conversations)
        EXPECT_THROW(conversationOf(json), JsonFormatError) << json;
    const char* messages[] = {R"({"id":5})", R"({"id":5,"conversation_id":1,"body":3})",
                              R"({"id":5,"conversation_id":1,"sent_by_id":"9"})"};
    for (const char* json : messages)
        EXPECT_THROW(messageOf(json), JsonFormatError) << json;
}

TEST(ConversationWire, MessageReaderAndMapper)
{
    // The words "queued" and "interactive" are not known to the reader and become Pending and
    // Freeform, and a missing direction is read as Outbound.
    const ConversationMessage bare = messageOf(R"({"id":5,"conversation_id":1,"status":"queued","message_type":"interactive"})");
    EXPECT_EQ(bare.direction, MessageDirection::Outbound);
    EXPECT_EQ(bare.status, MessageStatus::Pending);
    EXPECT_EQ(bare.type, MessageType::Freeform);
    EXPECT_FALSE(bare.isLocal);
    EXPECT_EQ(bare.failureReason, std::nullopt);

    const ConversationMessage full = messageOf(R"({"id":5,"conversation_id":1,"direction":"inbound","body":"hi",
        "channel":"whatsapp","message_type":"template","template_name":"reminder","status":"read",
        "sent_by_id":3,"created_at":"2026-01-02T09:30:00Z"})");
    EXPECT_EQ(full.direction, MessageDirection::Inbound);
    EXPECT_EQ(full.type, MessageType::Template);
    EXPECT_EQ(full.templateName, QStringLiteral("reminder"));
    EXPECT_EQ(full.status, MessageStatus::Read);
    EXPECT_EQ(full.sentById, 3);
    EXPECT_EQ(full.channel, QStringLiteral("whatsapp"));
    EXPECT_EQ(full.createdAt, utc(2026, 1, 2, 9, 30, 0));

    const auto failed = full.copyWith(MessageStatus::Failed, QStringLiteral("blocked"));
    EXPECT_EQ(failed.failureReason, QStringLiteral("blocked"));
    // Leaving out the reason keeps the old one, so a message set back to pending still carries
    // "blocked". The thread's status updates show the same rule.
    const auto retried = failed.copyWith(MessageStatus::Pending);
    EXPECT_EQ(retried.status, MessageStatus::Pending);
    EXPECT_EQ(retried.failureReason, QStringLiteral("blocked"));
}

// An argument left out or given as nullopt means "keep", so changing the chat state leaves message
// 5 in place, and giving a new message leaves the state at Freeform.
TEST(ConversationWire, ConversationCopyChangesOnlyChatStateAndLastMessage)
{
    const Conversation c = conversationOf(R"({"id":1,"chat_state":"freeform","last_message":{"id":5,"conversation_id":1}})");
    const Conversation closed = c.copyWith(ChatState::TemplateOnly);
    EXPECT_EQ(closed.chatState, ChatState::TemplateOnly);
    ASSERT_TRUE(closed.lastMessage);
    EXPECT_EQ(closed.lastMessage->id, 5);
    const Conversation newer = c.copyWith(std::nullopt, messageOf(R"({"id":6,"conversation_id":1})"));
    EXPECT_EQ(newer.chatState, ChatState::Freeform);
    EXPECT_EQ(newer.lastMessage->id, 6);
}

// Missing counts are taken from the raw length of the list. Of three entries the 7 is skipped,
// which leaves two results, yet total and page size are both 3.
TEST(ConversationWire, PagesCountSkippedEntriesInTheirDefaults)
{
    const auto read = [](const char* json) {
        return readPage<ConversationModel>(JsonView(Json::parse(json)),
                                           [](const JsonView& j) { return ConversationModel::fromJson(j, kReading); });
    };
    const auto page = read(R"({"results":[{"id":1},{"id":2},7]})");
    EXPECT_EQ(page.total, 3);
    EXPECT_EQ(page.page, 1);
    EXPECT_EQ(page.pageSize, 3);
    ASSERT_EQ(page.results.size(), 2);
    EXPECT_EQ(page.results[1].id, 2);

    // Declared numbers are used as they stand, even though only one entry came with a page size of
    // 50.
    const auto declared = read(R"({"results":[{"id":1}],"total":120,"page":3,"page_size":50})");
    EXPECT_EQ(declared.total, 120);
    EXPECT_EQ(declared.page, 3);
    EXPECT_EQ(declared.pageSize, 50);
    // A missing list is an empty page, while a list or a count of the wrong type is an error.
    EXPECT_TRUE(read(R"({})").results.isEmpty());
    EXPECT_THROW(read(R"({"results":{"id":1}})"), JsonFormatError);
    EXPECT_THROW(read(R"({"results":[],"total":"3"})"), JsonFormatError);
}

// The type key picks the alternative of the variant. std::get throws when another one is held, so
// a frame read as the wrong type fails the test without a check of its own.
TEST(ConversationWire, FramesByType)
{
    const auto frame = [](const char* json) { return readConversationSocketEvent(JsonView(Json::parse(json)), kReading); };

    // The text entry is skipped and the two conversations around it are kept, so one bad entry
    // does not cost the whole snapshot.
    const auto snapshot = frame(R"({"type":"snapshot","seq":1,"entries":[{"id":1},"x",{"id":2}]})");
    ASSERT_TRUE(std::holds_alternative<ConversationSnapshotFrame>(snapshot));
    EXPECT_EQ(std::get<ConversationSnapshotFrame>(snapshot).entries.size(), 2);
    EXPECT_TRUE(std::get<ConversationSnapshotFrame>(frame(R"({"type":"snapshot"})")).entries.isEmpty());

    const auto updated = frame(R"({"type":"conversation_updated","conversation":{"id":4}})");
    EXPECT_EQ(std::get<ConversationUpdatedFrame>(updated).conversation.id, 4);
    const auto message = frame(R"({"type":"message","message":{"id":9,"conversation_id":4}})");
    EXPECT_EQ(std::get<ConversationMessageFrame>(message).message.id, 9);

    const auto status = std::get<ConversationMessageStatusFrame>(frame(R"({"type":"message_status","conversation_id":4,"id":9})"));
    // At this stage the status is still plain text, and a missing one becomes "pending".
    EXPECT_EQ(status.status, QStringLiteral("pending"));
    EXPECT_EQ(status.error, std::nullopt);
    const auto failed = std::get<ConversationMessageStatusFrame>(
        frame(R"({"type":"message_status","conversation_id":4,"id":9,"status":"failed","error":"blocked"})"));
    EXPECT_EQ(failed.error, QStringLiteral("blocked"));

    // The message quotes the type as it was received: a missing key reads as null, and a number is
    // printed as text.
    struct Unknown {
        const char* json;
        const char* message;
    } unknown[] = {{R"({"type":"typing"})", "Unknown conversation event: typing"},
                   {R"({"seq":3})", "Unknown conversation event: null"},
                   {R"({"type":7})", "Unknown conversation event: 7"}};
    for (const auto& u : unknown) {
        try {
            frame(u.json);
            // Reached only when no exception was thrown, which would otherwise pass unnoticed, as
            // the check on the text sits in the catch block.
            ADD_FAILURE() << u.json;
        } catch (const ConversationEventFormatError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(u.message));
        }
    }
    // Here the type is known but the content is not usable: no conversation, a message or status
    // without its conversation id, and a status given as a number. These raise the general format
    // error and not the one for unknown events.
    const char* mistyped[] = {R"({"type":"conversation_updated"})", R"({"type":"message","message":{"id":9}})",
                              R"({"type":"message_status","id":9})", R"({"type":"message_status","conversation_id":4,"id":9,"status":1})"};
    for (const char* json : mistyped)
        EXPECT_THROW(frame(json), JsonFormatError) << json;
}
