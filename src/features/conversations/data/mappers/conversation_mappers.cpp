/*
 * Turns the wire models into the entities the domain side uses. Enumerated texts go through the
 * FromApi functions, while the other plain fields are copied as they are. The conversation mapper
 * calls the message mapper for its last message.
 */
#include "features/conversations/data/mappers/conversation_mappers.h"

namespace orv {

ConversationMessage ConversationMessageModelMapper::toEntity(const ConversationMessageModel& m)
{
    // What is mapped here came from the service, so it is never marked local. The message model
    // carries no error text; a reason arrives separately, in a status frame.
    return ConversationMessage{
        .id = m.id,
        .conversationId = m.conversationId,
        .direction = messageDirectionFromApi(m.direction),
        .body = m.body,
        .channel = m.channel,
        .type = messageTypeFromApi(m.messageType),
        .templateName = m.templateName,
        .status = messageStatusFromApi(m.status),
        .sentById = m.sentById,
        .createdAt = m.createdAt,
        .isLocal = false,
        .failureReason = std::nullopt,
    };
}

Conversation ConversationModelMapper::toEntity(const ConversationModel& m)
{
    return Conversation{
        .id = m.id,
        .patientPhone = m.patientPhone,
        .patientId = m.patientId,
        .patientName = m.patientName,
        .lastInboundAt = m.lastInboundAt,
        .twoWayChannel = twoWayChannelFromApi(m.twoWayChannel),
        .chatState = chatStateFromApi(m.chatState),
        .createdAt = m.createdAt,
        .lastMessage = m.lastMessage ? std::optional(ConversationMessageModelMapper::toEntity(*m.lastMessage))
                                     : std::nullopt,
    };
}

} // namespace orv
