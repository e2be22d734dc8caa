#pragma once
#include "features/conversations/data/models/conversation_model.h"

#include <QList>

#include <stdexcept>
#include <variant>

namespace orv {

struct ConversationSnapshotFrame {
    QList<ConversationModel> entries;
};
struct ConversationUpdatedFrame {
    ConversationModel conversation;
};
struct ConversationMessageFrame {
    ConversationMessageModel message;
};
struct ConversationMessageStatusFrame {
    qint64 conversationId = 0;
    qint64 id = 0;
    QString status;
    std::optional<QString> error;
};

using ConversationSocketEvent = std::variant<ConversationSnapshotFrame, ConversationUpdatedFrame,
                                             ConversationMessageFrame, ConversationMessageStatusFrame>;

// A frame of a type this client does not know.
class ConversationEventFormatError : public std::runtime_error {
public:
    explicit ConversationEventFormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A frame the gate let through. Throws ConversationEventFormatError for an
// unknown or absent "type" ("Unknown conversation event: " + the type) and
// JsonFormatError for a mistyped key.
ConversationSocketEvent readConversationSocketEvent(const JsonView& frame, const Clock& clock);

} // namespace orv
