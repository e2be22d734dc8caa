#pragma once
#include "features/conversations/domain/entities/conversation.h"

#include <QList>

#include <stdexcept>
#include <variant>

namespace orv {

struct ConversationsSnapshot {
    QList<Conversation> conversations;
};
struct ConversationUpserted {
    Conversation conversation;
};
struct ConversationMessageArrived {
    ConversationMessage message;
};
struct ConversationMessageStatusUpdated {
    qint64 conversationId = 0;
    qint64 messageId = 0;
    MessageStatus status = MessageStatus::Pending;
    std::optional<QString> error;
};

using ConversationRealtimeEvent = std::variant<ConversationsSnapshot, ConversationUpserted, ConversationMessageArrived,
                                               ConversationMessageStatusUpdated>;

// The two ends of the conversation channel that mean something: the service
// closed with 4001 (authorization expired) or 4003 (the clinic's access to
// the channel withdrawn). The forbidden one reaches the watchers as the
// realtime stream's error.
class ConversationWebSocketAuthExpired : public std::runtime_error {
public:
    ConversationWebSocketAuthExpired() : std::runtime_error("conversation channel: authorization expired") {}
};
class ConversationWebSocketForbidden : public std::runtime_error {
public:
    ConversationWebSocketForbidden() : std::runtime_error("conversation channel: access withdrawn") {}
};

} // namespace orv
