/*
 * Runs the conversation repository against a fake service, with a fake clock that the tests move
 * by hand. A test starts a watch, waits for the first snapshot, then pushes frames, closes the
 * socket or moves the clock, and checks the recorded events against the number of sockets opened.
 * The wait for the snapshot comes first because it shows the connection is live and that the
 * service's last socket is the one to act on. Retries fall due only when the clock is advanced, so
 * a test can look at the state between a lost connection and its next attempt. The last test
 * leaves the socket aside and checks that REST calls return failures as values.
 */
#include "conversations_fixture.h"
#include "support/task_runner.h"

#include <QCoroFuture>
#include <QPromise>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// One watcher's record. The two lists grow together, so kinds[i] names the event at events[i].
struct Recorded {
    QStringList kinds;
    QList<ConversationRealtimeEvent> events;
    int forbidden = 0;
};

class ConversationRepositoryTest : public test::ConversationsFixture {
protected:
    // The callbacks hold a reference to the record, so a caller declares it before the
    // subscription. Locals are destroyed in reverse order, and the record then outlives its
    // listener.
    Subscription watch(Recorded& into)
    {
        return repository->watchConversations().listen(
            [&into](const ConversationRealtimeEvent& e) {
                // Indexed by the event's position among its alternatives, so the order here must
                // follow theirs: index 2 gives "message". A fifth alternative needs a fifth name,
                // or the read runs past the array.
                static const char* names[] = {"snapshot", "upserted", "message", "status"};
                into.kinds << QString::fromLatin1(names[e.index()]);
                into.events << e;
            },
            [&into](std::exception_ptr e) {
                // Rethrowing is the only way to learn the type behind an exception_ptr. Errors
                // other than the forbidden one are swallowed and leave no trace in the record.
                try {
                    std::rethrow_exception(e);
                } catch (const ConversationWebSocketForbidden&) {
                    ++into.forbidden;
                } catch (...) {
                }
            });
    }
};

} // namespace

TEST_F(ConversationRepositoryTest, SnapshotAndLiveFramesBecomeEventsAndBadFramesAreDropped)
{
    Recorded seen;
    auto sub = watch(seen);
    ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 1; }));
    // This refers into seen.events, so it is read before the pushes below append to that list and
    // may move its contents.
    const auto& snapshot = std::get<ConversationsSnapshot>(seen.events[0]);
    ASSERT_EQ(snapshot.conversations.size(), 2);
    EXPECT_EQ(snapshot.conversations[0].patientName, QStringLiteral("Zainab Kareem"));
    FakeSocket* peer = service.lastSocket();
    EXPECT_EQ(peer->path(), QStringLiteral("/ws/11/conversations/"));
    EXPECT_EQ(peer->bearerToken(), memory->accessToken);

    conversations.pushConversationUpdated(kClinic, 2);
    // Four bad frames sit between good ones: text that is no JSON, an array instead of an object,
    // an unknown type, and a message with nothing but an id.
    peer->sendText(QStringLiteral("not json"));
    peer->send(Json::array());
    peer->send(Json{{"type", "typing"}});
    peer->send(Json{{"type", "message"}, {"message", {{"id", 9}}}});
    conversations.pushMessage(kClinic, Json{{"conversation_id", 1}, {"direction", "inbound"}, {"body", "hello"}});
    conversations.pushMessageStatus(kClinic, 1, 42, QStringLiteral("failed"), QStringLiteral("blocked"));
    // Four is the snapshot plus the three good pushes. The last good frames are sent after the bad
    // ones, so reaching four on the same socket shows that the bad ones were passed over.
    ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 4; }));

    EXPECT_EQ(seen.kinds, (QStringList{u"snapshot"_s, u"upserted"_s, u"message"_s, u"status"_s}));
    EXPECT_EQ(std::get<ConversationUpserted>(seen.events[1]).conversation.chatState, ChatState::TemplateOnly);
    EXPECT_EQ(std::get<ConversationMessageArrived>(seen.events[2]).message.body, QStringLiteral("hello"));
    const auto status = std::get<ConversationMessageStatusUpdated>(seen.events[3]);
    EXPECT_EQ(status.messageId, 42);
    EXPECT_EQ(status.status, MessageStatus::Failed);
    EXPECT_EQ(status.error, QStringLiteral("blocked"));
    EXPECT_EQ(socketsOpened(), 1) << "bad frames never end the connection";
    EXPECT_TRUE(peer->isOpen());
}

TEST_F(ConversationRepositoryTest, AGapAMissingSeqOrSilenceGivesOneReconnectWhoseGateTakesAnyFirstSeq)
{
    // A wait of 0ms means the broken frame itself must bring the connection down. The two silent
    // cases send nothing to react to, so the clock has to move by the gate's whole window.
    struct Case {
        const char* name;
        std::function<void(FakeSocket&)> breakIt;
        std::chrono::milliseconds wait;
    } cases[] = {
        {"gap", [](FakeSocket& s) { s.skip(3); s.sendHeartbeat(); }, 0ms},
        {"missing seq", [](FakeSocket& s) { s.sendText(QStringLiteral(R"({"type":"heartbeat"})")); }, 0ms},
        {"silence", [](FakeSocket& s) { s.stopHeartbeats(); }, WsFrameGate::kWindow},
        {"half-open", [](FakeSocket& s) { s.goHalfOpen(); }, WsFrameGate::kWindow},
    };
    for (const auto& c : cases) {
        Recorded seen;
        auto sub = watch(seen);
        ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 1; })) << c.name;
        // The count runs on across the cases, so each case measures from its own start, after its
        // first socket has opened.
        const int before = socketsOpened();
        conversations.pushConversationUpdated(kClinic, 1); // seq 2: the old gate is past 1
        ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 2; })) << c.name;

        c.breakIt(*service.lastSocket());
        roundTrip();
        time.advance(c.wait);
        ASSERT_TRUE(waitFor([&] { return !repository->hasConnection(); })) << c.name;
        time.advance(1300ms); // the backoff of 1 s with its jitter
        // The third event can only come from the new socket: the first was the old socket's
        // snapshot and the second the update pushed above.
        ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 3; })) << c.name;
        EXPECT_EQ(seen.kinds.last(), QStringLiteral("snapshot")) << c.name;
        EXPECT_EQ(socketsOpened(), before + 1) << c.name;
        EXPECT_EQ(conversations.openSocketCount(), 1) << c.name;
        // Brings the watch down before the next case, which then opens a socket of its own instead
        // of joining this one.
        repository->stopWatchingConversations();
        ASSERT_TRUE(waitFor([&] { return conversations.openSocketCount() == 0; })) << c.name;
    }
}

TEST_F(ConversationRepositoryTest, HeartbeatsKeepTheBackoffAndARealFrameResetsIt)
{
    Recorded seen;
    auto sub = watch(seen);
    ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 1; }));
    // A snapshot is a real frame and would reset the backoff on reconnecting. Holding it back
    // leaves heartbeats as the only traffic on the new socket.
    conversations.holdSnapshots(true);
    service.lastSocket()->drop();
    ASSERT_TRUE(waitFor([&] { return !repository->hasConnection(); }));
    // This is the delay for the failure after this one. The retry now pending still uses the first
    // second, which is why 1300ms is enough to bring it on.
    EXPECT_EQ(repository->reconnectController().backoffMs(), 2000);
    time.advance(1300ms);
    ASSERT_TRUE(waitFor([&] { return conversations.openSocketCount() == 1; }));

    FakeSocket* peer = service.lastSocket();
    for (int i = 0; i < 3; ++i)
        peer->sendHeartbeat();
    roundTrip();
    // Nothing signals that a heartbeat left the backoff alone, so the test gives a wrong reset
    // some real time to show itself.
    QTest::qWait(100);
    EXPECT_EQ(repository->reconnectController().backoffMs(), 2000);
    conversations.pushConversationUpdated(kClinic, 1);
    ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 2; }));
    EXPECT_EQ(repository->reconnectController().backoffMs(), 1000);
}

TEST_F(ConversationRepositoryTest, AChannelRefusingATokenRestAcceptsRenewsItOnceThenGoesLive)
{
    Recorded seen;
    auto sub = watch(seen);
    ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 1; }));
    const QString oldToken = *memory->accessToken;
    auto previous = service.socketGate();
    // Refuses only the old token. A connection with another token goes on to the gate that was set
    // before, or is let in if there was none.
    service.setSocketGate([previous, oldToken](const FakeSocket& socket) -> std::optional<int> {
        if (socket.bearerToken() == oldToken)
            return 4001;
        return previous ? previous(socket) : std::nullopt;
    });
    service.lastSocket()->close(4001);

    ASSERT_TRUE(waitFor([&] { return service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/refresh/")) == 1; }));
    ASSERT_TRUE(waitFor([&] { return repository->reconnectController().pending(); }));
    EXPECT_NE(*memory->accessToken, oldToken);
    time.advance(1300ms);
    ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 2; }));
    EXPECT_EQ(service.lastSocket()->bearerToken(), memory->accessToken);
    EXPECT_EQ(seen.forbidden, 0) << "the watchers are not told";
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/refresh/")), 1);
    // The token is renewed without first asking the conversation list whether REST still accepts
    // it.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/11/conversations/")), 0);
}

TEST_F(ConversationRepositoryTest, AuthorizationExpiredWithoutAClinicSendsNoProbeAndWaits)
{
    Recorded seen;
    auto sub = watch(seen);
    ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 1; }));
    // The clinic goes away while the socket is open, so the close below is handled with no clinic
    // to build a request from.
    ASSERT_TRUE(preferences->clear());
    const auto requestsBefore = service.requests().size();
    service.lastSocket()->close(4001);
    ASSERT_TRUE(waitFor([&] { return repository->reconnectController().pending(); }));
    // Later tries find no clinic either: they wait on, asking nothing.
    time.advance(5s);
    EXPECT_EQ(service.requests().size(), requestsBefore);
    // Catches a missing clinic being turned into id 0 in a request path.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/0/conversations/")), 0);
    EXPECT_TRUE(repository->reconnectController().pending());
}

TEST_F(ConversationRepositoryTest, WithdrawnAccessStaysDownThroughNetworkReturnAndResumeUntilAskedAgain)
{
    Recorded seen;
    auto sub = watch(seen);
    ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 1; }));
    conversations.withdrawAccess(kClinic);
    ASSERT_TRUE(waitFor([&] { return seen.forbidden == 1; }));
    EXPECT_TRUE(repository->reconnectController().terminal());

    // Access is given back before the triggers below, so an attempt made by any of them would
    // succeed and raise the socket count. A count still at 1 therefore means that none was made.
    conversations.restoreAccess(kClinic);
    connectivity.setOnline(false);
    connectivity.setOnline(true);
    lifecycle.emitState(AppLifecycleState::Resumed);
    time.advance(60s);
    roundTrip();
    EXPECT_EQ(socketsOpened(), 1);

    // The explicit call is what leaves the terminal state, and it goes live again with the same
    // subscription.
    repository->reconnectConversations();
    ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 2; }));
    EXPECT_EQ(socketsOpened(), 2);
}

TEST_F(ConversationRepositoryTest, WatchersShareOneConnectionAndTheLastOneTearsItDown)
{
    Recorded inbox, thread;
    auto a = watch(inbox);
    ASSERT_TRUE(waitFor([&] { return inbox.kinds.size() == 1; }));
    auto b = watch(thread);
    conversations.pushConversationUpdated(kClinic, 1);
    ASSERT_TRUE(waitFor([&] { return thread.kinds.size() == 1 && inbox.kinds.size() == 2; }));
    EXPECT_EQ(thread.kinds, QStringList{u"upserted"_s}) << "no replay for a later watcher";
    EXPECT_EQ(socketsOpened(), 1);

    // Both subscriptions stay in scope to the end of the test, so it is the calls to stop that
    // count watchers down: from 2 to 1 here, and to 0 at the next.
    repository->stopWatchingConversations();
    roundTrip();
    EXPECT_EQ(conversations.openSocketCount(), 1);
    repository->stopWatchingConversations();
    ASSERT_TRUE(waitFor([&] { return conversations.openSocketCount() == 0; }));
    // One stop too many must leave the count at 0. At -1, the next watch would only bring it back
    // to 0. The reconnect that follows has no watcher to serve and must open nothing.
    repository->stopWatchingConversations();
    repository->reconnectConversations();
    EXPECT_EQ(repository->watcherCount(), 0);

    Recorded again;
    auto c = watch(again);
    ASSERT_TRUE(waitFor([&] { return again.kinds.size() == 1; }));
    EXPECT_EQ(socketsOpened(), 2);
}

TEST_F(ConversationRepositoryTest, AStopWhileConnectWaitsForTheTokenOpensNothing)
{
    tokens->hold = true;
    Recorded seen;
    auto sub = watch(seen);
    // Checked without waiting, so the token must already be asked for by the time watch() returns.
    ASSERT_EQ(tokens->waiting(), 1);
    repository->stopWatchingConversations();
    tokens->release();
    roundTrip();
    EXPECT_EQ(socketsOpened(), 0);
    EXPECT_FALSE(repository->hasConnection());

    // Leave and come back while the first attempt still waits: one connection.
    auto first = watch(seen);
    repository->stopWatchingConversations();
    auto second = watch(seen);
    // Two attempts wait, one from each watch. Both get their token on release, but only the second
    // still has a watcher, so the first must notice that it was overtaken and open nothing.
    ASSERT_EQ(tokens->waiting(), 2);
    tokens->release();
    ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 1; }));
    roundTrip();
    EXPECT_EQ(socketsOpened(), 1);
    EXPECT_EQ(conversations.openSocketCount(), 1);
}

TEST_F(ConversationRepositoryTest, ChoosingAnotherClinicEndsWithOneConnectionToTheNewClinic)
{
    Recorded oldShell, newShell;
    auto a = watch(oldShell);
    ASSERT_TRUE(waitFor([&] { return oldShell.kinds.size() == 1; }));
    ASSERT_TRUE(preferences->saveClinic(ClinicSelection{.id = 21, .name = QStringLiteral("Other")}));
    auto b = watch(newShell); // the new shell is built before the old one goes
    // The new watcher has already joined, so the count goes from 2 to 1 and never reaches 0. The
    // move to clinic 21 cannot rely on the teardown that follows the last stop.
    repository->stopWatchingConversations();
    ASSERT_TRUE(waitFor([&] { return !newShell.kinds.isEmpty(); }));
    ASSERT_TRUE(waitFor([&] { return conversations.openSocketCount() == 1; }));
    EXPECT_EQ(conversations.sockets(21).size(), 1);
    EXPECT_TRUE(conversations.sockets(kClinic).isEmpty());
}

TEST_F(ConversationRepositoryTest, VerboseFrameLinesCarryNoPatientContent)
{
    QStringList lines;
    auto logs = LogHub::instance().records().listen([&](const LogRecord& r) {
        if (r.loggerName == QLatin1String("ConvWS"))
            lines << r.message;
    });
    // Switched on before the watch starts, so that the snapshot frame, which carries the patients'
    // names, is logged too.
    AppLog::setVerbose(true);
    Recorded seen;
    auto sub = watch(seen);
    ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 1; }));
    conversations.pushMessage(kClinic, Json{{"conversation_id", 1}, {"direction", "inbound"},
                                            {"body", "my results from Dr Salim"}, {"title", "Lab results ready"}});
    ASSERT_TRUE(waitFor([&] { return seen.kinds.size() == 2; }));

    const QString all = lines.join(u'\n');
    for (const char* secret : {"Zainab", "Kareem", "7701112233", "my results", "Lab results ready"})
        EXPECT_FALSE(all.contains(QString::fromLatin1(secret))) << secret << "\n" << all.toStdString();
    // These show that the frames were logged at all; an empty log would pass the checks above. The
    // snapshot is the first frame, so the pushed message carries seq 2.
    for (const char* kept : {"\"type\":\"snapshot\"", "\"seq\":2", "\"chat_state\":\"freeform\"", "\"conversation_id\":1"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(kept))) << kept << "\n" << all.toStdString();
}

TEST_F(ConversationRepositoryTest, RestCallsGiveFailuresAsValues)
{
    conversations.addMessage(kClinic, Json{{"conversation_id", 1}, {"body", "a"}, {"direction", "inbound"}});
    const auto page = test::await(repository->getMessages(1, 1));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->total, 1);
    EXPECT_EQ(page->items[0].direction, MessageDirection::Inbound);

    const auto sent = test::await(repository->sendFreeform(QStringLiteral(" hi "), 1));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->body, QStringLiteral(" hi "));
    // The whole body is compared, so an extra field or trimmed spaces would fail here.
    EXPECT_EQ(service.requests().last().json, (Json{{"body", " hi "}, {"message_type", "freeform"}}));

    // Each case prepares the service or the preferences, sends to its conversation and names the
    // exact failure expected. "no clinic" must stay last, because it clears the selection that the
    // others need.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        qint64 conversation;
        Failure expected;
    } cases[] = {
        {"window closed", [] {}, 2, Failure{FailureKind::Validation, QStringLiteral("MESSAGING_WINDOW_CLOSED")}},
        {"not found", [] {}, 99, Failure{FailureKind::Server, QStringLiteral("CONVERSATION_NOT_FOUND")}},
        {"wrong shape",
         [this] {
             // The status reports success but the id is a string, so the failure has to come from
             // reading the body.
             service.script(QStringLiteral("POST"), QStringLiteral("/11/conversations/1/messages/"),
                            FakeScript{.status = 201, .body = Json{{"id", "x"}}});
         },
         1, Failure::invalidResponse()},
        {"no clinic", [this] { ASSERT_TRUE(preferences->clear()); }, 1, Failure::cacheNoClinicSelected()},
    };
    for (const auto& c : cases) {
        c.arrange();
        // Taken after arrange(), so only requests made by the send itself are counted.
        const int before = int(service.requests().size());
        const auto result = test::await(repository->sendFreeform(QStringLiteral("x"), c.conversation));
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.expected) << c.name;
        if (c.expected == Failure::cacheNoClinicSelected()) {
            EXPECT_EQ(int(service.requests().size()), before) << "no request without a clinic";
        }
    }

    // Puts back the clinic that the last case cleared; without it getMessages() would fail for
    // that reason and not for the malformed page.
    ASSERT_TRUE(preferences->saveClinic(ClinicSelection{.id = kClinic}));
    service.script(QStringLiteral("GET"), QStringLiteral("/11/conversations/1/messages/"),
                   FakeScript{.status = 200, .body = Json{{"results", Json::object()}}});
    const auto malformed = test::await(repository->getMessages(1, 1));
    ASSERT_FALSE(malformed);
    EXPECT_EQ(malformed.error(), Failure::invalidResponse());
}
