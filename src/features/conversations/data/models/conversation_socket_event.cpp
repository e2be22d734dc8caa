/*
 * Sorts a socket frame by its type text and decodes it into the matching alternative of the event
 * variant. Conversation and message payloads go through the same models as the REST answers. A
 * type that matches no branch ends in an exception carrying that type.
 */
#include "features/conversations/data/models/conversation_socket_event.h"

namespace orv {

ConversationSocketEvent readConversationSocketEvent(const JsonView& frame, const Clock& clock)
{
    const JsonView o = frame.object();
    const JsonView type = o["type"];
    const bool textual = type.exists() && type.raw().is_string();
    // The name also ends up in the error text: a type of 7 is reported as 7, and an absent one as
    // null.
    const QString name = textual ? type.string() : type.exists() ? toQString(type.raw().dump()) : QStringLiteral("null");
    const auto is = [&](QLatin1String wire) { return textual && name == wire; };
    if (is(QLatin1String("snapshot"))) {
        ConversationSnapshotFrame snapshot;
        // Entries that are not objects are skipped, yet one malformed object makes the whole
        // snapshot throw.
        for (const auto& entry : o["entries"].optArray().value_or(std::vector<JsonView>{}))
            if (entry.raw().is_object())
                snapshot.entries.append(ConversationModel::fromJson(entry, clock));
        return snapshot;
    }
    if (is(QLatin1String("conversation_updated")))
        return ConversationUpdatedFrame{ConversationModel::fromJson(o["conversation"], clock)};
    if (is(QLatin1String("message")))
        return ConversationMessageFrame{ConversationMessageModel::fromJson(o["message"], clock)};
    if (is(QLatin1String("message_status"))) {
        // Both ids are required, but a missing status reads as pending.
        return ConversationMessageStatusFrame{
            .conversationId = o["conversation_id"].int64(),
            .id = o["id"].int64(),
            .status = o["status"].optString().value_or(QStringLiteral("pending")),
            .error = o["error"].optString(),
        };
    }
    throw ConversationEventFormatError(QStringLiteral("Unknown conversation event: ") + name);
}

} // namespace orv
