#pragma once
#include "features/conversations/domain/entities/conversation.h"
#include "features/conversations/domain/entities/conversation_realtime_event.h"
#include "features/conversations/domain/entities/paginated.h"

#include "core/async/stream.h"
#include "core/error/result.h"

#include <QCoroTask>

namespace orv {

// The clinic's conversations: one live inbox shared by every watcher, and
// the REST calls, whose failures are values.
class ConversationRepository {
public:
    static constexpr int kPageSize = 50;

    virtual ~ConversationRepository() = default;
    // Counts one watcher; the first connects. Events published after the
    // listen only; the withdrawn access arrives as the error
    // ConversationWebSocketForbidden.
    virtual Stream<ConversationRealtimeEvent> watchConversations() = 0;
    // Releases one watcher; the last tears the connection down.
    virtual void stopWatchingConversations() = 0;
    // A fresh connection now, also out of the withdrawn state.
    virtual void reconnectConversations() = 0;
    virtual QCoro::Task<Result<Paginated<ConversationMessage>>> getMessages(qint64 conversationId, int page) = 0;
    virtual QCoro::Task<Result<ConversationMessage>> sendFreeform(QString text, qint64 conversationId) = 0;
};

} // namespace orv
