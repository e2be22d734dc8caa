// The inbox holder of 500 conversations taking 10 000 live events, messages
// and conversation updates mixed, from the repository's stream, with no view
// attached: each one is a lookup, an upsert and a sort of the whole list.
#include "features/conversations/presentation/state/conversations_inbox_bloc.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <cstdio>

namespace {

using namespace orv;

constexpr int kConversations = 500;
constexpr int kEvents = 10'000;
constexpr double kAimMicroseconds = 50.0;

// Hands the holder's watch a stream the benchmark feeds directly.
class ScriptedRepository final : public ConversationRepository {
public:
    // The holder listens to this controller's stream, so whatever main() adds to events reaches it
    // as if the repository had sent it.
    Stream<ConversationRealtimeEvent> watchConversations() override { return events.stream(); }
    void stopWatchingConversations() override {}
    void reconnectConversations() override {}
    QCoro::Task<Result<Paginated<ConversationMessage>>> getMessages(qint64, int) override
    {
        // The holder is given only the watch, stop and reconnect use cases, so this empty page
        // just satisfies the interface.
        co_return Paginated<ConversationMessage>{};
    }
    QCoro::Task<Result<ConversationMessage>> sendFreeform(QString, qint64) override
    {
        co_return ConversationMessage{};
    }

    StreamController<ConversationRealtimeEvent> events;
};

WireInstant at(std::chrono::seconds s)
{
    // Counts from a fixed base instead of the clock, so each run builds the same times and the
    // same sort order.
    return WireInstant{std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::seconds(1'760'000'000) + s)};
}

Conversation conversation(qint64 id, std::chrono::seconds lastAt)
{
    Conversation c;
    c.id = id;
    c.patientPhone = QStringLiteral("+96477%1").arg(id, 8, 10, QLatin1Char('0'));
    c.patientName = QStringLiteral("Patient %1").arg(id);
    c.chatState = ChatState::Freeform;
    c.createdAt = at(std::chrono::seconds(0));
    ConversationMessage m;
    // Snapshot ids run from 1000 to 500000, well below the live message ids, which start at
    // 10000000.
    m.id = id * 1000;
    m.conversationId = id;
    m.direction = MessageDirection::Inbound;
    m.body = QStringLiteral("Hello from patient %1").arg(id);
    m.createdAt = at(lastAt);
    c.lastMessage = m;
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    auto repository = std::make_shared<ScriptedRepository>();
    ConversationsInboxBloc inbox(std::make_shared<WatchConversationsUseCase>(repository),
                                 std::make_shared<StopWatchingConversationsUseCase>(repository),
                                 std::make_shared<ReconnectConversationsUseCase>(repository));
    // Must come before the first add() below, so that the holder is listening when the snapshot
    // arrives. No event loop runs in main(), so the checks rely on events being handled within
    // add().
    inbox.add(ConversationsInboxStarted{});

    QList<Conversation> rows;
    // Row i gets id i + 1 and second i, so the newest snapshot row is at 499 s and the first live
    // event, at 500 s, is later than all of them.
    for (int i = 0; i < kConversations; ++i)
        rows.append(conversation(i + 1, std::chrono::seconds(i)));
    repository->events.add(ConversationsSnapshot{rows});
    if (inbox.state().conversations.size() != kConversations) {
        std::fprintf(stderr, "bench_inbox_state: the snapshot was not taken\n");
        return 1;
    }

    // Three messages to one update; each event moves a row to the top.
    std::vector<ConversationRealtimeEvent> events;
    // The events are built ahead of the timed loop, so making their strings is not measured.
    events.reserve(kEvents);
    for (int n = 0; n < kEvents; ++n) {
        // 7919 shares no factor with 500, so 500 events in a row touch each conversation once: n =
        // 0 gives id 1, n = 1 gives 420. As 4 divides 500, a conversation gets the same kind of
        // event each time round.
        const qint64 id = 1 + (n * 7919) % kConversations;
        const auto when = std::chrono::seconds(kConversations + n);
        if (n % 4 == 3) {
            events.emplace_back(ConversationUpserted{conversation(id, when)});
        } else {
            ConversationMessage m = conversation(id, when).lastMessage.value();
            m.id = 10'000'000 + n;
            events.emplace_back(ConversationMessageArrived{m});
        }
    }

    QElapsedTimer wall;
    wall.start();
    for (const auto& e : events)
        repository->events.add(e);
    const double us = double(wall.nsecsElapsed()) / 1e3 / kEvents;

    // The same formula for the final event: n = 9999 gives 81 after the modulo, so id 82. It has
    // the latest time and must lead the sorted list.
    const qint64 last = 1 + (qint64(kEvents - 1) * 7919) % kConversations;
    if (inbox.state().conversations.first().id != last) {
        std::fprintf(stderr, "bench_inbox_state: the newest row is not first\n");
        return 1;
    }
    std::printf("bench_inbox_state: %d events into %d conversations, %.1f us per event (aim <= %.0f)\n", kEvents,
                kConversations, us, kAimMicroseconds);
    inbox.close();
    return 0;
}
