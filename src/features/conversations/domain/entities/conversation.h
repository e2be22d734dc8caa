#pragma once
#include "features/conversations/domain/entities/conversation_enums.h"

#include "core/util/wire_time.h"

#include <QList>
#include <QString>

#include <optional>

namespace orv {

// One message of a conversation. An optimistic copy made here before the
// service answered has a negative id and isLocal set.
struct ConversationMessage {
    qint64 id = 0;
    qint64 conversationId = 0;
    MessageDirection direction = MessageDirection::Outbound;
    std::optional<QString> body;
    std::optional<QString> channel;
    MessageType type = MessageType::Freeform;
    std::optional<QString> templateName;
    MessageStatus status = MessageStatus::Pending;
    std::optional<qint64> sentById;
    WireInstant createdAt{};
    bool isLocal = false;
    std::optional<QString> failureReason;

    // The reason is replaced only when one is given.
    ConversationMessage copyWith(MessageStatus newStatus, std::optional<QString> newFailureReason = std::nullopt) const;
};

// One patient's conversation with the clinic.
struct Conversation {
    static constexpr std::chrono::seconds kReplyWindow{86'400};

    qint64 id = 0;
    QString patientPhone;
    std::optional<qint64> patientId;
    std::optional<QString> patientName;
    std::optional<WireInstant> lastInboundAt;
    TwoWayChannel twoWayChannel = TwoWayChannel::None;
    ChatState chatState = ChatState::OneWay;
    WireInstant createdAt{};
    std::optional<ConversationMessage> lastMessage;

    // End of the 24-hour reply window: elapsed time, not a calendar day.
    std::optional<WireInstant> windowClosesAt() const;
    // Only the chat state and the last message ever change on the client.
    Conversation copyWith(std::optional<ChatState> newChatState,
                          std::optional<ConversationMessage> newLastMessage = std::nullopt) const;
};

} // namespace orv
