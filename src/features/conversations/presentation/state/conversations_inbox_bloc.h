#pragma once
#include "features/conversations/domain/usecases/conversation_use_cases.h"

#include "core/async/subscription.h"
#include "core/bloc/bloc.h"
#include "core/error/failure.h"

#include <memory>
#include <optional>
#include <variant>

namespace orv {

enum class InboxStatus { initial, loading, loaded, error };

// No equality: every emit reaches the views.
struct ConversationsInboxState {
    InboxStatus status = InboxStatus::initial;
    // Newest first.
    QList<Conversation> conversations;
    // A refresh waits for the next snapshot.
    bool isRefreshing = false;
    // The row open in the wide layout; not checked against the list.
    std::optional<qint64> selectedId;
    // Only ever the withdrawn channel access.
    std::optional<Failure> error;
};

struct ConversationsInboxStarted {};
struct ConversationsInboxRefreshed {};
struct ConversationsInboxSelected {
    qint64 conversationId = 0;
};
// The open thread's chat state changed.
struct ConversationsInboxConversationTouched {
    Conversation conversation;
};

class ConversationsInboxBloc;

// Events of the holder's own subscription: only the holder makes them.
class InboxSnapshotArrived {
    friend class ConversationsInboxBloc;
    explicit InboxSnapshotArrived(QList<Conversation> c) : conversations(std::move(c)) {}

public:
    QList<Conversation> conversations;
};
class InboxConversationUpserted {
    friend class ConversationsInboxBloc;
    explicit InboxConversationUpserted(Conversation c) : conversation(std::move(c)) {}

public:
    Conversation conversation;
};
class InboxMessageArrived {
    friend class ConversationsInboxBloc;
    explicit InboxMessageArrived(ConversationMessage m) : message(std::move(m)) {}

public:
    ConversationMessage message;
};
class InboxStreamError {
    friend class ConversationsInboxBloc;
    explicit InboxStreamError(Failure f) : failure(std::move(f)) {}

public:
    Failure failure;
};

using ConversationsInboxEvent =
    std::variant<ConversationsInboxStarted, ConversationsInboxRefreshed, ConversationsInboxSelected,
                 ConversationsInboxConversationTouched, InboxSnapshotArrived, InboxConversationUpserted,
                 InboxMessageArrived, InboxStreamError>;

// The clinic's inbox for the messaging tab: one watcher of the live
// conversations, the whole list from the channel (never from REST), newest
// first. A refresh is a forced reconnection.
class ConversationsInboxBloc : public Bloc<ConversationsInboxEvent, ConversationsInboxState> {
    Q_OBJECT
public:
    ConversationsInboxBloc(std::shared_ptr<WatchConversationsUseCase> watch,
                           std::shared_ptr<StopWatchingConversationsUseCase> stopWatching,
                           std::shared_ptr<ReconnectConversationsUseCase> reconnect, QObject* parent = nullptr);
    ~ConversationsInboxBloc() override;

    // Newest first by the last message's time, else the last inbound time,
    // else the creation; equal keys keep their order.
    static QList<Conversation> sorted(QList<Conversation> conversations);

protected:
    void onClose() override;

private:
    void onStarted(Emitter emit);
    void onRefreshed(Emitter emit);
    void onTouched(const Conversation& conversation, Emitter emit);
    void onMessage(const ConversationMessage& message, Emitter emit);
    void onStreamError(const Failure& failure, Emitter emit);

    std::shared_ptr<WatchConversationsUseCase> watch_;
    std::shared_ptr<StopWatchingConversationsUseCase> stopWatching_;
    std::shared_ptr<ReconnectConversationsUseCase> reconnect_;
    Subscription events_;
    bool watching_ = false;
};

} // namespace orv
