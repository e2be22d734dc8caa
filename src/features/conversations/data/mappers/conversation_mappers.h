/*
 * Declares the stateless functions that turn conversation and message models into domain entities.
 */
#pragma once
#include "features/conversations/data/models/conversation_model.h"
#include "features/conversations/domain/entities/conversation.h"

namespace orv {

struct ConversationMessageModelMapper {
    static ConversationMessage toEntity(const ConversationMessageModel& model);
};

struct ConversationModelMapper {
    static Conversation toEntity(const ConversationModel& model);
};

} // namespace orv
