/*
 * Keeps the list of conversations in order from newest to oldest and folds live events into it.
 * onStarted opens the watch, whose callbacks change no state themselves: they add events, and the
 * handlers registered in the constructor turn those into new states. A snapshot replaces the list,
 * while an upsert or a message changes one conversation and moves its row. That move trusts the
 * other rows to be in order already, so a handler that changes the list must leave it sorted.
 */
#include "features/conversations/presentation/state/conversations_inbox_bloc.h"

#include <algorithm>
#include <utility>

namespace orv {

namespace {
// The last message decides even when lastInboundAt is later. rowTime in the inbox view falls back
// in the same order, so the time shown on a row explains its place.
WireInstant sortKey(const Conversation& c)
{
    if (c.lastMessage)
        return c.lastMessage->createdAt;
    return c.lastInboundAt.value_or(c.createdAt);
}

// The row at `at` moved to where its key belongs in a list otherwise sorted:
// the same order a full sort gives, without sorting 500 rows per event.
void placeRow(QList<Conversation>& list, qsizetype at)
{
    const WireInstant key = sortKey(list[at]);
    // At most one of the two loops moves the row. With keys 9, 7, 5 and a last row changed from 3
    // to 8, `to` goes from 3 to 1 and stops because 9 is not below 8, giving 9, 8, 7, 5. The
    // strict comparisons stop at an equal key, so ties are not jumped over.
    qsizetype to = at;
    while (to > 0 && sortKey(list[to - 1]) < key)
        --to;
    while (to + 1 < list.size() && key < sortKey(list[to + 1]))
        ++to;
    if (to != at)
        list.move(at, to);
}

// Every row of that id replaced, or the conversation appended; then sorted.
// In place: the list is the holder's own, so one row's change copies no other.
void upsert(QList<Conversation>& list, const Conversation& conversation)
{
    qsizetype found = -1;
    qsizetype count = 0;
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Read through a const view, because the plain index operator may detach a shared list.
        if (std::as_const(list)[i].id == conversation.id) {
            list[i] = conversation;
            found = i;
            ++count;
        }
    }
    if (found < 0) {
        list.append(conversation);
        found = list.size() - 1;
    }
    // placeRow is right only when a single row can be out of place; several replaced rows need the
    // full sort.
    if (count > 1)
        list = ConversationsInboxBloc::sorted(std::move(list));
    else
        placeRow(list, found);
}
} // namespace

ConversationsInboxBloc::ConversationsInboxBloc(std::shared_ptr<WatchConversationsUseCase> watch,
                                               std::shared_ptr<StopWatchingConversationsUseCase> stopWatching,
                                               std::shared_ptr<ReconnectConversationsUseCase> reconnect,
                                               QObject* parent)
    : Bloc(ConversationsInboxState{}, parent), watch_(std::move(watch)), stopWatching_(std::move(stopWatching)),
      reconnect_(std::move(reconnect))
{
    onSync<ConversationsInboxStarted>([this](const ConversationsInboxStarted&, Emitter em) { onStarted(em); });
    onSync<ConversationsInboxRefreshed>([this](const ConversationsInboxRefreshed&, Emitter em) { onRefreshed(em); });
    onSync<ConversationsInboxSelected>([](const ConversationsInboxSelected& e, Emitter em) {
        ConversationsInboxState next = em.state();
        next.selectedId = e.conversationId;
        em(std::move(next));
    });
    onSync<ConversationsInboxConversationTouched>(
        [this](const ConversationsInboxConversationTouched& e, Emitter em) { onTouched(e.conversation, em); });
    onSync<InboxSnapshotArrived>([](const InboxSnapshotArrived& e, Emitter em) {
        // The whole list is new; only the selection stays.
        em(ConversationsInboxState{.status = InboxStatus::loaded,
                                   .conversations = sorted(e.conversations),
                                   .isRefreshing = false,
                                   .selectedId = em.state().selectedId,
                                   .error = std::nullopt});
    });
    // Marks the inbox loaded even if no snapshot has come yet, but leaves isRefreshing and error
    // as they are: a snapshot or a stream error ends a refresh.
    onSync<InboxConversationUpserted>([](const InboxConversationUpserted& e, Emitter em) {
        em.update([&e](ConversationsInboxState& next) {
            upsert(next.conversations, e.conversation);
            next.status = InboxStatus::loaded;
        });
    });
    onSync<InboxMessageArrived>([this](const InboxMessageArrived& e, Emitter em) { onMessage(e.message, em); });
    onSync<InboxStreamError>([this](const InboxStreamError& e, Emitter em) { onStreamError(e.failure, em); });
}

ConversationsInboxBloc::~ConversationsInboxBloc()
{
    // Closed while this class still exists: from the base destructor the override of onClose could
    // no longer be reached.
    close();
}

void ConversationsInboxBloc::onClose()
{
    events_ = {};
    // A holder that was never started has no watch to stop, and clearing the flag first keeps a
    // second pass from stopping twice.
    if (watching_) {
        watching_ = false;
        stopWatching_->call();
    }
    Bloc::onClose();
}

QList<Conversation> ConversationsInboxBloc::sorted(QList<Conversation> conversations)
{
    // The comparison must stay strict: with >= two equal keys would each come before the other,
    // which the sort does not allow.
    std::stable_sort(conversations.begin(), conversations.end(),
                     [](const Conversation& a, const Conversation& b) { return sortKey(a) > sortKey(b); });
    return conversations;
}

void ConversationsInboxBloc::onStarted(Emitter emit)
{
    // A second start would open another watch against the single stop call in onClose.
    if (watching_)
        return;
    // Emitted before listening, so that a snapshot delivered at once is not overwritten by the
    // loading state.
    ConversationsInboxState loading = emit.state();
    loading.status = InboxStatus::loading;
    loading.error.reset();
    emit(std::move(loading));

    watching_ = true;
    events_ = watch_->call().listen(
        [this](const ConversationRealtimeEvent& event) {
            if (const auto* s = std::get_if<ConversationsSnapshot>(&event))
                add(InboxSnapshotArrived(s->conversations));
            else if (const auto* u = std::get_if<ConversationUpserted>(&event))
                add(InboxConversationUpserted(u->conversation));
            else if (const auto* m = std::get_if<ConversationMessageArrived>(&event))
                add(InboxMessageArrived(m->message));
            // Delivery states are the thread's business.
        },
        // The repository forwards only the withdrawn access.
        [this](std::exception_ptr) { add(InboxStreamError(Failure::wsForbidden())); });
}

void ConversationsInboxBloc::onRefreshed(Emitter emit)
{
    const auto& current = emit.state();
    // Status and rows are carried over so the list stays on screen during the reconnection. The
    // flag is raised before the call, so whatever the call brings can lower it again.
    emit(ConversationsInboxState{.status = current.status,
                                 .conversations = current.conversations,
                                 .isRefreshing = true,
                                 .selectedId = current.selectedId,
                                 .error = std::nullopt});
    reconnect_->call();
}

void ConversationsInboxBloc::onTouched(const Conversation& conversation, Emitter emit)
{
    // The thread's copy may be older than the row: only its chat state is news.
    emit.update([&conversation](ConversationsInboxState& next) {
        bool found = false;
        for (auto& row : next.conversations) {
            if (row.id == conversation.id) {
                row.chatState = conversation.chatState;
                found = true;
            }
        }
        // A known row keeps its last message and times; a conversation not in the list yet is
        // added whole, as there is nothing newer to protect.
        if (found)
            next.conversations = sorted(std::move(next.conversations));
        else
            upsert(next.conversations, conversation);
    });
}

void ConversationsInboxBloc::onMessage(const ConversationMessage& message, Emitter emit)
{
    const auto& list = emit.state().conversations;
    const auto it = std::find_if(list.cbegin(), list.cend(),
                                 [&message](const Conversation& c) { return c.id == message.conversationId; });
    // A message names its conversation only by id, which is not enough to build a row, so one for
    // an unknown conversation is dropped.
    if (it == list.cend())
        return;
    // A late older message must not replace the preview: with the last one at 10:05, one from
    // 10:04 is skipped, while another from 10:05 is taken.
    if (it->lastMessage && message.createdAt < it->lastMessage->createdAt)
        return;
    // A copy, because `it` points into the state that the update below changes.
    Conversation updated = *it;
    updated.lastMessage = message;
    emit.update([&updated](ConversationsInboxState& next) { upsert(next.conversations, updated); });
}

void ConversationsInboxBloc::onStreamError(const Failure& failure, Emitter emit)
{
    ConversationsInboxState next = emit.state();
    // With rows on hand the status stays, so the view keeps the list and only the error field
    // tells of the failure.
    if (next.conversations.isEmpty())
        next.status = InboxStatus::error;
    next.isRefreshing = false;
    next.error = failure;
    emit(std::move(next));
}

} // namespace orv
