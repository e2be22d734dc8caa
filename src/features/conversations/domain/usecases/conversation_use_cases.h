/*
 * Wraps the repository's operations in one small class each, so a state holder can be given just
 * the calls it makes. All of them share ownership of the repository and add no state or checks. A
 * watch and its stop are separate objects, so whoever calls the first must call the second once
 * for each watch taken.
 */
#pragma once
#include "features/conversations/domain/repositories/conversation_repository.h"

#include <memory>

namespace orv {

class WatchConversationsUseCase {
public:
    explicit WatchConversationsUseCase(std::shared_ptr<ConversationRepository> r) : repository_(std::move(r)) {}
    Stream<ConversationRealtimeEvent> call() { return repository_->watchConversations(); }

private:
    std::shared_ptr<ConversationRepository> repository_;
};

class StopWatchingConversationsUseCase {
public:
    explicit StopWatchingConversationsUseCase(std::shared_ptr<ConversationRepository> r) : repository_(std::move(r)) {}
    void call() { repository_->stopWatchingConversations(); }

private:
    std::shared_ptr<ConversationRepository> repository_;
};

class ReconnectConversationsUseCase {
public:
    explicit ReconnectConversationsUseCase(std::shared_ptr<ConversationRepository> r) : repository_(std::move(r)) {}
    void call() { repository_->reconnectConversations(); }

private:
    std::shared_ptr<ConversationRepository> repository_;
};

class GetConversationMessagesUseCase {
public:
    explicit GetConversationMessagesUseCase(std::shared_ptr<ConversationRepository> r) : repository_(std::move(r)) {}
    QCoro::Task<Result<Paginated<ConversationMessage>>> call(qint64 conversationId, int page)
    {
        // The coroutine frame holds its own reference, because the use case may be destroyed while
        // the request is suspended; reading the member through `this` would not keep the
        // repository alive.
        auto repository = repository_;
        co_return co_await repository->getMessages(conversationId, page);
    }

private:
    std::shared_ptr<ConversationRepository> repository_;
};

class SendMessageUseCase {
public:
    explicit SendMessageUseCase(std::shared_ptr<ConversationRepository> r) : repository_(std::move(r)) {}
    QCoro::Task<Result<ConversationMessage>> call(QString text, qint64 conversationId)
    {
        // Same reason as in the message fetch. The text is taken by value, so the frame owns it
        // too.
        auto repository = repository_;
        co_return co_await repository->sendFreeform(std::move(text), conversationId);
    }

private:
    std::shared_ptr<ConversationRepository> repository_;
};

} // namespace orv
