/*
 * Reads message and conversation objects out of JSON, field by field. Ids are required, while the
 * other keys may be missing and some then fall back to a default. Times go through one helper that
 * tolerates bad values, and the clock stands in where a creation time is needed. A conversation
 * reads its nested last message with the same message reader.
 */
#include "features/conversations/data/models/conversation_model.h"

#include "core/time/clock.h"

namespace orv {

std::optional<WireInstant> readWireTime(const JsonView& json)
{
    // The type is checked before string() is called, so a number or null here counts as no time
    // instead of a format error.
    if (!json.exists() || !json.raw().is_string())
        return std::nullopt;
    return parseServiceInstant(json.string());
}

namespace {
WireInstant requiredTime(const JsonView& json, const Clock& clock)
{
    return readWireTime(json).value_or(wireInstantFrom(clock.now()));
}
} // namespace

ConversationMessageModel ConversationMessageModel::fromJson(const JsonView& json, const Clock& clock)
{
    const JsonView o = json.object();
    ConversationMessageModel m;
    m.id = o["id"].int64();
    m.conversationId = o["conversation_id"].int64();
    m.direction = o["direction"].optString().value_or(QStringLiteral("outbound"));
    m.body = o["body"].optString();
    m.channel = o["channel"].optString();
    m.messageType = o["message_type"].optString().value_or(QStringLiteral("freeform"));
    m.templateName = o["template_name"].optString();
    m.status = o["status"].optString().value_or(QStringLiteral("pending"));
    m.sentById = o["sent_by_id"].optInt64();
    m.createdAt = requiredTime(o["created_at"], clock);
    return m;
}

ConversationModel ConversationModel::fromJson(const JsonView& json, const Clock& clock)
{
    const JsonView o = json.object();
    ConversationModel c;
    c.id = o["id"].int64();
    c.patientPhone = o["patient_phone"].optString().value_or(QString());
    c.patientId = o["patient_id"].optInt64();
    c.patientName = o["patient_name"].optString();
    c.lastInboundAt = readWireTime(o["last_inbound_at"]);
    c.twoWayChannel = o["two_way_channel"].optString().value_or(QStringLiteral("none"));
    c.chatState = o["chat_state"].optString().value_or(QStringLiteral("one_way"));
    c.createdAt = requiredTime(o["created_at"], clock);
    // A null or non-object last_message leaves the field empty, but an object without its ids
    // still throws and fails the whole conversation.
    if (const JsonView last = o["last_message"]; last.exists() && last.raw().is_object())
        c.lastMessage = ConversationMessageModel::fromJson(last, clock);
    return c;
}

} // namespace orv
