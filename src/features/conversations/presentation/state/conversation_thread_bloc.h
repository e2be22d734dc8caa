#pragma once
#include "features/conversations/domain/usecases/conversation_use_cases.h"

#include "core/async/subscription.h"
#include "core/bloc/bloc.h"
#include "core/error/failure.h"

#include <memory>
#include <optional>
#include <variant>

namespace orv {

class Clock;

enum class ThreadStatus { loading, loaded, error };

// No equality: every emit reaches the views.
struct ConversationThreadState {
    ThreadStatus status = ThreadStatus::loading;
    std::optional<Conversation> conversation;
    // Oldest first.
    QList<ConversationMessage> messages;
    std::optional<QString> headerName;
    int oldestPage = 1;
    bool hasOlder = false;
    bool isLoadingOlder = false;
    // Why the first page failed.
    std::optional<Failure> error;
    // Raised once per effect the view plays: the refusal shown, the draft put back.
    int effectTick = 0;
    std::optional<Failure> sendError;
    std::optional<QString> restoredDraft;

    // Free-form replies only inside the reply window.
    bool canSend() const { return conversation && conversation->chatState == ChatState::Freeform; }
};

struct ThreadOpened {
    Conversation conversation;
};
struct ThreadRefreshed {};
struct ThreadLoadOlder {};
struct ThreadSendRequested {
    QString text;
};
struct ThreadResendRequested {
    qint64 messageId = 0;
};

class ConversationThreadBloc;

// Events of the holder's own subscription: only the holder makes them.
class ThreadMessageArrived {
    friend class ConversationThreadBloc;
    explicit ThreadMessageArrived(ConversationMessage m) : message(std::move(m)) {}

public:
    ConversationMessage message;
};
class ThreadStatusUpdated {
    friend class ConversationThreadBloc;
    ThreadStatusUpdated(qint64 id, MessageStatus s, std::optional<QString> e)
        : messageId(id), status(s), error(std::move(e)) {}

public:
    qint64 messageId = 0;
    MessageStatus status = MessageStatus::Pending;
    std::optional<QString> error;
};
class ThreadConversationUpdated {
    friend class ConversationThreadBloc;
    explicit ThreadConversationUpdated(Conversation c) : conversation(std::move(c)) {}

public:
    Conversation conversation;
};

using ConversationThreadEvent =
    std::variant<ThreadOpened, ThreadRefreshed, ThreadLoadOlder, ThreadSendRequested, ThreadResendRequested,
                 ThreadMessageArrived, ThreadStatusUpdated, ThreadConversationUpdated>;

// One open conversation: its pages of messages, optimistic free-form
// replies (a local copy with a negative id until the service's stored copy
// replaces it), resends, and the live messages, delivery states and chat
// state of the conversation. One watcher of the live conversations.
class ConversationThreadBloc : public Bloc<ConversationThreadEvent, ConversationThreadState> {
    Q_OBJECT
public:
    ConversationThreadBloc(std::shared_ptr<GetConversationMessagesUseCase> getMessages,
                           std::shared_ptr<SendMessageUseCase> send, std::shared_ptr<WatchConversationsUseCase> watch,
                           std::shared_ptr<StopWatchingConversationsUseCase> stopWatching, const Clock& clock,
                           QObject* parent = nullptr);
    ~ConversationThreadBloc() override;

    int temporaryIdCounter() const { return temporaryIdCounter_; }

protected:
    void onClose() override;

private:
    QCoro::Task<> onOpened(Conversation conversation, Emitter emit);
    QCoro::Task<> onRefreshed(Emitter emit);
    QCoro::Task<> onLoadOlder(Emitter emit);
    QCoro::Task<> onSend(QString text, Emitter emit);
    QCoro::Task<> onResend(qint64 id, Emitter emit);
    QCoro::Task<> dispatch(Conversation conversation, QString text, qint64 id, Emitter emit);
    void onMessage(const ConversationMessage& message, Emitter emit);
    void onStatus(const ThreadStatusUpdated& update, Emitter emit);
    void onConversation(const Conversation& conversation, Emitter emit);

    void subscribe(qint64 conversationId);
    qint64 nextTempId() { return -(++temporaryIdCounter_); }

    std::shared_ptr<GetConversationMessagesUseCase> getMessages_;
    std::shared_ptr<SendMessageUseCase> send_;
    std::shared_ptr<WatchConversationsUseCase> watch_;
    std::shared_ptr<StopWatchingConversationsUseCase> stopWatching_;
    const Clock* clock_;
    Subscription events_;
    bool watching_ = false;
    int temporaryIdCounter_ = 0;
};

} // namespace orv
