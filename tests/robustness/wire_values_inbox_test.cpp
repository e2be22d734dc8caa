// Conversations and notifications: their answers and channel frames, read
// for their values.
#include "robustness/wire_values.h"
#include "support/virtual_time.h"

#include "features/conversations/data/mappers/conversation_mappers.h"
#include "features/notifications/data/mappers/notification_mapper.h"

#include <variant>

namespace orv {
namespace {

using namespace test::wire;

// Every time the readers must have and were not given is this one.
const test::VirtualTime& readingTime()
{
    // Built on the first call and shared by the later ones, so it does not depend on the order in
    // which the constants of this program are set up. The readers are given the same object and
    // nothing here moves it on, which keeps the fallback times fixed from case to case.
    static const test::VirtualTime time;
    return time;
}
// The text form of that shared time, as wireTime writes it. It has to change along with the time
// that VirtualTime starts from, or the created_at fallback rows stop matching.
const Json kReadingTime = "2026-01-01T09:00:00.000Z";

// Takes the entity, not the model. A conversation's last message is an entity by the time it gets
// here, but the message of a channel frame must go through its mapper first.
Json messageFields(const ConversationMessage& m)
{
    // Body, channel, template and sender are each optional and give null when unset. The local
    // flag and the failure reason have no wire path in the cases below: the messages expected
    // there have false and null, so a message read from the wire must not come out as a local one.
    return {{"id", m.id},
            {"conversation", m.conversationId},
            {"direction", int(m.direction)},
            {"body", wireOpt(m.body)},
            {"channel", wireOpt(m.channel)},
            {"type", int(m.type)},
            {"template", wireOpt(m.templateName)},
            {"status", int(m.status)},
            {"sent_by", wireOpt(m.sentById)},
            {"created_at", wireTime(m.createdAt)},
            {"local", m.isLocal},
            {"failure", wireOpt(m.failureReason)}};
}

Json conversationFields(const ConversationModel& model)
{
    const Conversation c = ConversationModelMapper::toEntity(model);
    // The last message is dereferenced only after the check that there is one. Writing the other
    // arm as Json(nullptr) gives both arms the same type, and a conversation without messages
    // shows an explicit null instead of lacking the key.
    return {{"id", c.id},
            {"phone", wireText(c.patientPhone)},
            {"patient", wireOpt(c.patientId)},
            {"name", wireOpt(c.patientName)},
            {"last_inbound_at", wireOpt(c.lastInboundAt)},
            {"two_way", int(c.twoWayChannel)},
            {"chat", int(c.chatState)},
            {"created_at", wireTime(c.createdAt)},
            {"last_message", c.lastMessage ? messageFields(*c.lastMessage) : Json(nullptr)}};
}

// The outer key names the kind of frame that was recognised. A frame taken for the wrong kind
// therefore fails the comparison even if its inner fields happen to agree.
Json conversationFrameFields(const Json& body)
{
    // Kept in a named variable because the std::get_if pointers below point into it and must not
    // outlive it.
    const auto event = readConversationSocketEvent(JsonView(body), readingTime());
    if (const auto* snapshot = std::get_if<ConversationSnapshotFrame>(&event))
        return {{"snapshot", wireList(snapshot->entries, conversationFields)}};
    if (const auto* updated = std::get_if<ConversationUpdatedFrame>(&event))
        return {{"updated", conversationFields(updated->conversation)}};
    // The frame holds a message model, so it is mapped here before its fields are written; the
    // conversation frames leave that mapping to conversationFields.
    if (const auto* message = std::get_if<ConversationMessageFrame>(&event))
        return {{"message", messageFields(ConversationMessageModelMapper::toEntity(message->message))}};
    // Whatever is left must be a status frame. std::get throws std::bad_variant_access for
    // anything else, so a new kind of frame needs its own branch above this line.
    const auto& status = std::get<ConversationMessageStatusFrame>(event);
    // The status stays as text here, while messageFields gives an enum number. That is why the
    // fallback for a missing status is the word "pending" in this case and MessageStatus::Pending
    // in the message cases.
    return {{"status",
             {{"conversation", status.conversationId},
              {"id", status.id},
              {"status", wireText(status.status)},
              {"error", wireOpt(status.error)}}}};
}

Json conversationPageFields(const Json& body)
{
    // The page reader passes one argument per entry, but a conversation also needs the reading
    // time for a missing created_at. The lambda supplies it.
    const auto read = [](const JsonView& j) { return ConversationModel::fromJson(j, readingTime()); };
    const auto page = readPage<ConversationModel>(JsonView(body), read);
    // The counters are the page's own values and need not equal the number of items, since an
    // entry that cannot be read is left out of the items.
    return {{"total", page.total},
            {"page", page.page},
            {"page_size", page.pageSize},
            {"items", wireList(page.results, conversationFields)}};
}

Json notificationFields(const NotificationModel& model)
{
    const AppNotification n = NotificationModelMapper::toEntity(model);
    // The wire calls the buttons cta, the result ctas; a missing list reads as empty. A
    // notification that has not been read gives null for read_at, and created_at always has a time
    // because the reading time fills the gap.
    return {{"id", n.id},
            {"title", wireText(n.title)},
            {"body", wireText(n.body)},
            {"type", wireText(n.type)},
            {"ctas", wireList(n.ctas,
                              [](const NotificationCta& c) {
                                  // A button with no label or no address is kept, with empty text
                                  // in that place, so the positions of the others do not shift.
                                  return Json{{"label", wireText(c.label)}, {"url", wireText(c.url)}};
                              })},
            {"read_at", wireOptTime(n.readAt)},
            {"created_at", wireTime(n.createdAt)}};
}

Json notificationFrameFields(const Json& body)
{
    const auto event = readNotificationSocketEvent(JsonView(body), readingTime());
    // The snapshot is tried first, and the live notification is what remains. As with the
    // conversation frames, std::get would throw if the variant held anything else.
    if (const auto* snapshot = std::get_if<NotificationSnapshotEvent>(&event))
        return {{"snapshot", wireList(snapshot->entries, notificationFields)}};
    return {{"notification", notificationFields(std::get<NotificationLiveEvent>(event).notification)}};
}

// The second entry is the bare number 7, which is not a conversation: it is left out of the items,
// so one is expected. It still counts when the counters are missing, where total and page_size
// both fall back to 2, the number of raw entries, and page falls back to 1. The stated 40, 2 and
// 20 differ from these fallbacks on purpose of the check. The first entry has just a number, a
// phone and a creation time.
constexpr const char* kConversationPage = R"({"results": [{"id": 4, "patient_phone": "+9647701234567",
  "created_at": "2026-03-01T09:00:00Z"}, 7], "total": 40, "page": 2, "page_size": 20})";

// Must stay above kConversationEntity, which copies it while being initialised. Constants in one
// source file are set up from top to bottom, so in the reverse order the copy would be taken from
// an object not yet built.
const Json kInbound = {{"id", 9},
                       {"conversation", 4},
                       {"direction", int(MessageDirection::Inbound)},
                       {"body", "hi"},
                       {"channel", "whatsapp"},
                       {"type", int(MessageType::Freeform)},
                       {"template", nullptr},
                       {"status", int(MessageStatus::Delivered)},
                       {"sent_by", nullptr},
                       {"created_at", "2026-03-28T22:15:00.000Z"},
                       {"local", false},
                       {"failure", nullptr}};

// The last inbound time has 250 milliseconds, which shows that the fraction is carried through.
// The snapshot frame case starts from this value too, so an edit here reaches both.
const Json kConversationEntity = {{"id", 4},
                                  {"phone", "+9647701234567"},
                                  {"patient", 1101},
                                  {"name", "Sara Kareem"},
                                  {"last_inbound_at", "2026-03-28T21:15:00.250Z"},
                                  {"two_way", int(TwoWayChannel::ClinicNumber)},
                                  {"chat", int(ChatState::Freeform)},
                                  {"created_at", "2026-03-01T09:00:00.000Z"},
                                  {"last_message", kInbound}};

// A conversation of the page or a frame with only the keys it must have.
const Json kBareConversation = {{"id", 4},
                                {"phone", "+9647701234567"},
                                {"patient", nullptr},
                                {"name", nullptr},
                                {"last_inbound_at", nullptr},
                                {"two_way", int(TwoWayChannel::None)},
                                {"chat", int(ChatState::OneWay)},
                                {"created_at", "2026-03-01T09:00:00.000Z"},
                                {"last_message", nullptr}};

// Used as it is for the single notification and with a read_at of 09:00 for the snapshot frame.
// With null here, the snapshot case can show that a read time is picked up and that dropping it
// leads back to null.
const Json kBooked = {{"id", 8},
                      {"title", "Booked"},
                      {"body", "Thursday"},
                      {"type", "reservation_created"},
                      {"ctas", Json::array({{{"label", "Open"}, {"url", "https://orvessa.example/r/1"}}})},
                      {"read_at", nullptr},
                      {"created_at", "2026-03-02T08:00:00.000Z"}};

// Enums have fallbacks of their own: an unstated direction reads as Outbound and an unstated
// status as Pending, so the inbound, delivered sample shows both changes. The updated frame sets
// last_message as a whole object, because kBareConversation has null there and no inner fields to
// edit; its created_at is the reading time. A live notification has its fields at the top of the
// frame, so /title leads to /notification/title, while a conversation message is nested under
// /message.
std::vector<ValueCase> inboxCases()
{
    return {
        {"conversation", kConversation,
         [](const Json& b) { return conversationFields(ConversationModel::fromJson(JsonView(b), readingTime())); },
         kConversationEntity,
         {{"/patient_phone", "/phone", ""},
          {"/patient_id", "/patient", nullptr},
          {"/patient_name", "/name", nullptr},
          {"/last_inbound_at", "/last_inbound_at", nullptr},
          {"/two_way_channel", "/two_way", int(TwoWayChannel::None)},
          {"/chat_state", "/chat", int(ChatState::OneWay)},
          {"/created_at", "/created_at", kReadingTime},
          {"/last_message", "/last_message", nullptr},
          {"/last_message/direction", "/last_message/direction", int(MessageDirection::Outbound)},
          {"/last_message/body", "/last_message/body", nullptr},
          {"/last_message/channel", "/last_message/channel", nullptr},
          {"/last_message/status", "/last_message/status", int(MessageStatus::Pending)},
          {"/last_message/created_at", "/last_message/created_at", kReadingTime}},
         {"/id", "/last_message/id", "/last_message/conversation_id"},
         {"/patient_phone", "/patient_id", "/patient_name", "/chat_state", "/last_message/body",
          "/last_message/channel"}},
        {"conversation page", kConversationPage, conversationPageFields,
         {{"total", 40}, {"page", 2}, {"page_size", 20}, {"items", Json::array({kBareConversation})}},
         {{"/total", "/total", 2}, {"/page", "/page", 1}, {"/page_size", "/page_size", 2},
          {"/results", "/items", Json::array()}},
         {},
         {"/total", "/page", "/results"}},
        {"conversation snapshot frame", kConversationSnapshotFrame, conversationFrameFields,
         {{"snapshot", Json::array({goldenWith({{"/two_way", int(TwoWayChannel::OrvessaNumber)},
                                                {"/chat", int(ChatState::TemplateOnly)},
                                                {"/last_inbound_at", "2026-03-28T22:15:00.000Z"},
                                                {"/last_message/direction", int(MessageDirection::Outbound)},
                                                {"/last_message/body", "Your visit is tomorrow"},
                                                {"/last_message/type", int(MessageType::Template)},
                                                {"/last_message/template", "reminder"},
                                                {"/last_message/status", int(MessageStatus::Sent)},
                                                {"/last_message/sent_by", 5},
                                                {"/last_message/channel", nullptr}},
                                               kConversationEntity)})}},
         {{"/entries", "/snapshot", Json::array()},
          {"/entries/0/last_message/message_type", "/snapshot/0/last_message/type", int(MessageType::Freeform)},
          {"/entries/0/last_message/sent_by_id", "/snapshot/0/last_message/sent_by", nullptr}},
         {"/type", "/entries/0/id"},
         {"/entries"}},
        {"conversation updated frame", kConversationUpdatedFrame, conversationFrameFields,
         {{"updated", goldenWith({{"/chat", int(ChatState::Freeform)},
                                  {"/last_message",
                                   {{"id", 10},
                                    {"conversation", 4},
                                    {"direction", int(MessageDirection::Outbound)},
                                    {"body", nullptr},
                                    {"channel", nullptr},
                                    {"type", int(MessageType::Freeform)},
                                    {"template", nullptr},
                                    {"status", int(MessageStatus::Pending)},
                                    {"sent_by", nullptr},
                                    {"created_at", kReadingTime},
                                    {"local", false},
                                    {"failure", nullptr}}}},
                                 kBareConversation)}},
         {},
         {"/conversation", "/conversation/id", "/conversation/last_message/conversation_id"}},
        {"conversation message frame", kConversationMessageFrame, conversationFrameFields,
         {{"message", goldenWith({{"/id", 11},
                                  {"/body", "شكراً"},
                                  {"/channel", nullptr},
                                  {"/created_at", "2026-03-29T08:00:00.000Z"}},
                                 kInbound)}},
         {{"/message/direction", "/message/direction", int(MessageDirection::Outbound)},
          {"/message/status", "/message/status", int(MessageStatus::Pending)},
          {"/message/created_at", "/message/created_at", kReadingTime}},
         {"/message", "/message/id", "/message/conversation_id"},
         {"/message/direction", "/message/body"}},
        {"conversation status frame", kConversationStatusFrame, conversationFrameFields,
         {{"status", {{"conversation", 4}, {"id", 11}, {"status", "failed"}, {"error", "blocked"}}}},
         {{"/status", "/status/status", "pending"}, {"/error", "/status/error", nullptr}},
         {"/conversation_id", "/id"},
         {"/status", "/error"}},
        {"notification", kNotification,
         [](const Json& b) { return notificationFields(NotificationModel::fromJson(JsonView(b), readingTime())); },
         kBooked,
         {{"/title", "/title", ""},
          {"/body", "/body", ""},
          {"/notification_type", "/type", ""},
          {"/cta", "/ctas", Json::array()},
          {"/cta/0/label", "/ctas/0/label", ""},
          {"/cta/0/url", "/ctas/0/url", ""},
          {"/created_at", "/created_at", kReadingTime}},
         {"/id"},
         {"/title", "/body", "/notification_type", "/cta/0/label", "/cta/0/url"}},
        {"notification snapshot frame", kNotificationSnapshotFrame, notificationFrameFields,
         {{"snapshot", Json::array({goldenWith({{"/read_at", "2026-03-02T09:00:00.000Z"}}, kBooked)})}},
         {{"/entries", "/snapshot", Json::array()}, {"/entries/0/read_at", "/snapshot/0/read_at", nullptr}},
         {"/type", "/entries/0/id"},
         {"/entries"}},
        {"notification frame", kNotificationFrame, notificationFrameFields,
         {{"notification",
           {{"id", 9},
            {"title", "Lab results"},
            {"body", "CBC is ready"},
            {"type", "lab_result"},
            {"ctas", Json::array()},
            {"read_at", nullptr},
            {"created_at", "2026-03-02T07:00:00.000Z"}}}},
         {{"/title", "/notification/title", ""}, {"/created_at", "/notification/created_at", kReadingTime}},
         {"/type", "/id"},
         {"/title", "/notification_type"}},
    };
}

ORV_WIRE_VALUE_TESTS(WireValuesInboxTest, inboxCases)

} // namespace
} // namespace orv
