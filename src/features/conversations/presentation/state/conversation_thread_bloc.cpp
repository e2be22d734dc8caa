/*
 * Holds the state of one open conversation and merges three sources into its message list: REST
 * pages, the user's own sends and the realtime channel. Opening emits a loading state, subscribes,
 * then fetches page 1; channel events are turned into bloc events instead of changing the state
 * directly. A send first appends a local copy under a temporary id, which the REST answer or the
 * channel later replaces. Handlers that wait read the state afresh afterwards, because others may
 * have emitted meanwhile. Closing drops the subscription and gives back the watch.
 */
#include "features/conversations/presentation/state/conversation_thread_bloc.h"

#include "core/time/clock.h"

#include <QSet>

#include <algorithm>

namespace orv {

namespace {
const QString kWindowClosed = QStringLiteral("MESSAGING_WINDOW_CLOSED");

// With 120 messages and a page size of 50, page 1 covers 50 and more remain; page 3 covers 150, so
// it is the last.
bool hasOlderThan(const Paginated<ConversationMessage>& page)
{
    return page.page * page.pageSize < page.total;
}

// Gives -1 when the id is absent, which callers must test before indexing.
qsizetype indexOfId(const QList<ConversationMessage>& list, qint64 id)
{
    const auto it =
        std::find_if(list.cbegin(), list.cend(), [id](const ConversationMessage& m) { return m.id == id; });
    return it == list.cend() ? -1 : qsizetype(it - list.cbegin());
}

// A local copy still on its way or refused for now: kept across a reload.
bool isUnsettledLocal(const ConversationMessage& m)
{
    return m.isLocal && (m.status == MessageStatus::Pending || m.status == MessageStatus::Failed);
}
} // namespace

ConversationThreadBloc::ConversationThreadBloc(std::shared_ptr<GetConversationMessagesUseCase> getMessages,
                                               std::shared_ptr<SendMessageUseCase> send,
                                               std::shared_ptr<WatchConversationsUseCase> watch,
                                               std::shared_ptr<StopWatchingConversationsUseCase> stopWatching,
                                               const Clock& clock, QObject* parent)
    : Bloc(ConversationThreadState{}, parent), getMessages_(std::move(getMessages)), send_(std::move(send)),
      watch_(std::move(watch)), stopWatching_(std::move(stopWatching)), clock_(&clock)
{
    on<ThreadOpened>([this](const ThreadOpened& e, Emitter em) { return onOpened(e.conversation, em); });
    on<ThreadRefreshed>([this](const ThreadRefreshed&, Emitter em) { return onRefreshed(em); });
    on<ThreadLoadOlder>([this](const ThreadLoadOlder&, Emitter em) { return onLoadOlder(em); });
    on<ThreadSendRequested>([this](const ThreadSendRequested& e, Emitter em) { return onSend(e.text, em); });
    on<ThreadResendRequested>([this](const ThreadResendRequested& e, Emitter em) { return onResend(e.messageId, em); });
    onSync<ThreadMessageArrived>([this](const ThreadMessageArrived& e, Emitter em) { onMessage(e.message, em); });
    onSync<ThreadStatusUpdated>([this](const ThreadStatusUpdated& e, Emitter em) { onStatus(e, em); });
    onSync<ThreadConversationUpdated>(
        [this](const ThreadConversationUpdated& e, Emitter em) { onConversation(e.conversation, em); });
}

ConversationThreadBloc::~ConversationThreadBloc()
{
    // Called here because a base class destructor would no longer reach this class's onClose
    // override.
    close();
}

void ConversationThreadBloc::onClose()
{
    // The subscription goes first, so no event is handled during the release. watching_ is cleared
    // before the call, which keeps the watch from being released twice.
    events_ = {};
    if (watching_) {
        watching_ = false;
        stopWatching_->call();
    }
    Bloc::onClose();
}

void ConversationThreadBloc::subscribe(qint64 conversationId)
{
    // The new watch is taken before the old one is released, so the
    // connection never sees its last watcher leave in between.
    const bool hadWatch = watching_;
    // The channel carries the whole clinic's events, so all but the snapshot are filtered by the
    // id captured here.
    events_ = watch_->call().listen([this, conversationId](const ConversationRealtimeEvent& event) {
        if (std::holds_alternative<ConversationsSnapshot>(event)) {
            // A snapshot brings conversations but no messages, so the thread fetches its first
            // page again.
            add(ThreadRefreshed{});
        } else if (const auto* u = std::get_if<ConversationUpserted>(&event)) {
            if (u->conversation.id == conversationId)
                add(ThreadConversationUpdated(u->conversation));
        } else if (const auto* m = std::get_if<ConversationMessageArrived>(&event)) {
            if (m->message.conversationId == conversationId)
                add(ThreadMessageArrived(m->message));
        } else if (const auto* s = std::get_if<ConversationMessageStatusUpdated>(&event)) {
            if (s->conversationId == conversationId)
                add(ThreadStatusUpdated(s->messageId, s->status, s->error));
        }
    });
    watching_ = true;
    // On a second opening the watch count thus goes from 1 to 2 and back to 1, not through 0.
    if (hadWatch)
        stopWatching_->call();
}

// The conversation is passed by value because the coroutine outlives the event it came from.
QCoro::Task<> ConversationThreadBloc::onOpened(Conversation conversation, Emitter emit)
{
    ConversationThreadState loading = emit.state();
    loading.conversation = conversation;
    loading.headerName = conversation.patientName;
    loading.status = ThreadStatus::loading;
    loading.error.reset();
    emit(std::move(loading));
    // Subscribed before the fetch, so events published while the page is loading are not missed.
    subscribe(conversation.id);

    // A local reference keeps the use case alive while the call is suspended, whatever happens to
    // the bloc. The other waiting handlers do the same.
    auto useCase = getMessages_;
    auto page = co_await useCase->call(conversation.id, 1);
    if (emit.isDone())
        co_return;
    ConversationThreadState next = emit.state();
    if (!page) {
        next.status = ThreadStatus::error;
        next.error = page.error();
    } else {
        next.status = ThreadStatus::loaded;
        next.messages = page->items;
        next.oldestPage = 1;
        next.hasOlder = hasOlderThan(*page);
        next.error.reset();
    }
    emit(std::move(next));
}

// Reloads quietly: no loading state is shown, and a failed fetch leaves the thread as it was. On
// success older pages are dropped and paging starts again from page 1.
QCoro::Task<> ConversationThreadBloc::onRefreshed(Emitter emit)
{
    if (!emit.state().conversation)
        co_return;
    const qint64 id = emit.state().conversation->id;
    auto useCase = getMessages_;
    auto page = co_await useCase->call(id, 1);
    if (emit.isDone() || !page)
        co_return;
    ConversationThreadState next = emit.state();
    // Local copies as they stand now, in their order: a pending one is still
    // waiting for its answer and must not vanish with the user's text.
    QList<ConversationMessage> messages = page->items;
    for (const auto& m : next.messages)
        if (isUnsettledLocal(m))
            messages.append(m);
    next.status = ThreadStatus::loaded;
    next.messages = std::move(messages);
    next.oldestPage = 1;
    next.hasOlder = hasOlderThan(*page);
    emit(std::move(next));
}

QCoro::Task<> ConversationThreadBloc::onLoadOlder(Emitter emit)
{
    const auto& current = emit.state();
    // isLoadingOlder is emitted before the wait, so repeated requests while one is running stop
    // here.
    if (!current.conversation || !current.hasOlder || current.isLoadingOlder)
        co_return;
    const qint64 id = current.conversation->id;
    // Fixed before the wait, so the answer is recorded under the page that was asked for.
    const int requested = current.oldestPage + 1;
    ConversationThreadState loading = current;
    loading.isLoadingOlder = true;
    emit(std::move(loading));

    auto useCase = getMessages_;
    auto page = co_await useCase->call(id, requested);
    if (emit.isDone())
        co_return;
    ConversationThreadState next = emit.state();
    next.isLoadingOlder = false;
    if (page) {
        // Pages count back from the newest message, so a new arrival shifts them. If page 1 held
        // messages 51 to 100 and 101 arrives, page 2 runs from 2 to 51, and 51 is already listed.
        // After a failure just the loading flag changes, so the next try asks for the same page.
        QSet<qint64> listed;
        for (const auto& m : next.messages)
            listed.insert(m.id);
        QList<ConversationMessage> messages;
        for (const auto& m : page->items)
            if (!listed.contains(m.id))
                messages.append(m);
        messages.append(next.messages);
        next.messages = std::move(messages);
        next.oldestPage = requested;
        // An empty page is the end, whatever its counts say.
        next.hasOlder = !page->items.isEmpty() && hasOlderThan(*page);
    }
    emit(std::move(next));
}

// Blank text is ignored. The copy is emitted before the request starts, so the message appears at
// once, and its temporary id is how dispatch finds it again.
QCoro::Task<> ConversationThreadBloc::onSend(QString text, Emitter emit)
{
    const QString body = text.trimmed();
    if (!emit.state().conversation || body.isEmpty())
        co_return;
    const Conversation conversation = *emit.state().conversation;
    ConversationMessage local;
    local.id = nextTempId();
    local.conversationId = conversation.id;
    local.direction = MessageDirection::Outbound;
    local.body = body;
    local.type = MessageType::Freeform;
    local.status = MessageStatus::Pending;
    local.createdAt = wireInstantFrom(clock_->now());
    local.isLocal = true;
    ConversationThreadState next = emit.state();
    next.messages.append(local);
    emit(std::move(next));
    co_await dispatch(conversation, body, local.id, emit);
}

// Reuses the listed message under its id and in its place, so a retry adds no second row. An
// unknown id or a message without text is ignored.
QCoro::Task<> ConversationThreadBloc::onResend(qint64 id, Emitter emit)
{
    const auto& current = emit.state();
    if (!current.conversation)
        co_return;
    const qsizetype at = indexOfId(current.messages, id);
    if (at < 0 || !current.messages[at].body || current.messages[at].body->isEmpty())
        co_return;
    const Conversation conversation = *current.conversation;
    const QString body = *current.messages[at].body;
    ConversationThreadState next = current;
    next.messages[at] = next.messages[at].copyWith(MessageStatus::Pending);
    emit(std::move(next));
    co_await dispatch(conversation, body, id, emit);
}

// The common end of a send and a resend. The message is looked up by id after the wait, since its
// position may have changed or it may be gone.
QCoro::Task<> ConversationThreadBloc::dispatch(Conversation conversation, QString text, qint64 id, Emitter emit)
{
    auto useCase = send_;
    auto stored = co_await useCase->call(text, conversation.id);
    if (emit.isDone())
        co_return;
    ConversationThreadState next = emit.state();
    const qsizetype at = indexOfId(next.messages, id);
    if (stored) {
        // The channel may have delivered the stored message first; onMessage then replaced the
        // local copy, and nothing is left to do.
        if (at < 0)
            co_return;
        // A reload or the channel may have listed the stored copy already.
        if (indexOfId(next.messages, stored->id) >= 0)
            next.messages.removeAt(at);
        else
            next.messages[at] = *stored;
        emit(std::move(next));
        co_return;
    }
    // With the messaging window closed a retry cannot succeed, so the copy is removed and the text
    // handed back as restoredDraft. The change to TemplateOnly is also what a DetailPane passes on
    // to the inbox.
    if (stored.error().code == kWindowClosed) {
        if (at >= 0)
            next.messages.removeAt(at);
        next.conversation = conversation.copyWith(ChatState::TemplateOnly);
        // Counts up each time, so two refusals with the same error and text still give different
        // states.
        next.effectTick += 1;
        next.sendError = stored.error();
        next.restoredDraft = text;
        emit(std::move(next));
        co_return;
    }
    if (at < 0)
        co_return;
    // Other failures keep the message in the list, where onResend can pick it up by its id.
    next.messages[at] = next.messages[at].copyWith(MessageStatus::Failed);
    emit(std::move(next));
}

// A message already listed by id is dropped. An outbound one may be the echo of a send whose REST
// answer is still due, so it takes the place of the first pending local copy with the same body
// instead of appearing twice. Of two equal texts in flight, the earlier is replaced first.
void ConversationThreadBloc::onMessage(const ConversationMessage& message, Emitter emit)
{
    ConversationThreadState next = emit.state();
    if (indexOfId(next.messages, message.id) >= 0)
        return;
    auto& list = next.messages;
    auto local = list.end();
    if (message.direction == MessageDirection::Outbound) {
        local = std::find_if(list.begin(), list.end(), [&message](const ConversationMessage& m) {
            return m.isLocal && m.status == MessageStatus::Pending && m.direction == MessageDirection::Outbound &&
                   m.body == message.body;
        });
    }
    if (local != list.end())
        *local = message;
    else
        list.append(message);
    emit(std::move(next));
}

// Updates for messages that are not loaded are dropped. An error text is passed on just for
// Failed, so one sent with another status is ignored.
void ConversationThreadBloc::onStatus(const ThreadStatusUpdated& update, Emitter emit)
{
    ConversationThreadState next = emit.state();
    const qsizetype at = indexOfId(next.messages, update.messageId);
    if (at < 0)
        return;
    const bool withReason = update.status == MessageStatus::Failed && update.error;
    next.messages[at] = next.messages[at].copyWith(update.status, withReason ? update.error : std::nullopt);
    emit(std::move(next));
}

void ConversationThreadBloc::onConversation(const Conversation& conversation, Emitter emit)
{
    ConversationThreadState next = emit.state();
    next.conversation = conversation;
    next.headerName = conversation.patientName;
    // Once free text is allowed again, the refusal and the draft it gave back no longer apply. In
    // the other chat states both are kept.
    if (conversation.chatState == ChatState::Freeform) {
        next.sendError.reset();
        next.restoredDraft.reset();
    }
    emit(std::move(next));
}

} // namespace orv
