/*
 * Derives changed copies of messages and conversations, leaving the originals untouched, and works
 * out when the reply window ends.
 */
#include "features/conversations/domain/entities/conversation.h"

namespace orv {

ConversationMessage ConversationMessage::copyWith(MessageStatus newStatus, std::optional<QString> newFailureReason) const
{
    ConversationMessage copy = *this;
    copy.status = newStatus;
    if (newFailureReason)
        copy.failureReason = std::move(newFailureReason);
    return copy;
}

std::optional<WireInstant> Conversation::windowClosesAt() const
{
    if (!lastInboundAt)
        return std::nullopt;
    // A last inbound time of 10:00 gives the instant 86,400 seconds later, whether or not that has
    // already passed.
    return *lastInboundAt + kReplyWindow;
}

Conversation Conversation::copyWith(std::optional<ChatState> newChatState,
                                    std::optional<ConversationMessage> newLastMessage) const
{
    Conversation copy = *this;
    // An empty argument means keep the old value, so the last message can be replaced here but not
    // cleared.
    if (newChatState)
        copy.chatState = *newChatState;
    if (newLastMessage)
        copy.lastMessage = std::move(newLastMessage);
    return copy;
}

} // namespace orv
