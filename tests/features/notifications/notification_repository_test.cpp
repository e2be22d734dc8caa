/*
 * Checks the notification repository against the fake service: the live stream of events, its
 * reconnects, and the REST calls. watchNotifications() opens a socket, the service sends a
 * snapshot, and later pushes follow as further events, which the tests collect in Recorded. The
 * fixture's virtual time runs the reconnect delays, so a retry happens when a test advances it.
 * Tests on closed or stopped connections compare counters of sockets and requests before and
 * after, with roundTrip() in between so that stray traffic would be seen.
 */
#include "notifications_fixture.h"

#include "support/task_runner.h"

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

// Collects what one listener hears, in order of arrival.
struct Recorded {
    QList<NotificationEvent> events;
    int snapshots() const
    {
        // Index 0 of the event variant is NotificationSnapshot. Since a new connection brings a
        // snapshot, this count tells a test that a reconnect has completed.
        return int(std::count_if(events.cbegin(), events.cend(),
                                 [](const NotificationEvent& e) { return e.index() == 0; }));
    }
};

class NotificationRepositoryTest : public test::NotificationsFixture {
protected:
    Subscription watch(Recorded& into)
    {
        // The listener writes into the caller's object by reference, so a Recorded must outlive
        // its Subscription. The tests declare it first, which makes it the later one to be
        // destroyed.
        return repository->watchNotifications().listen([&into](const NotificationEvent& e) { into.events << e; });
    }
};

} // namespace

TEST_F(NotificationRepositoryTest, SnapshotAndPushesBecomeEventsAndUnreadableFramesAreDropped)
{
    Recorded seen;
    auto sub = watch(seen);
    ASSERT_TRUE(waitFor([&] { return seen.events.size() == 1; }));
    const auto& snapshot = std::get<NotificationSnapshot>(seen.events[0]);
    ASSERT_EQ(snapshot.notifications.size(), 5);
    EXPECT_EQ(snapshot.notifications[0].title, QStringLiteral("Lab results ready"));
    FakeSocket* peer = service.lastSocket();
    EXPECT_EQ(peer->path(), QStringLiteral("/ws/notifications/"));
    EXPECT_EQ(peer->bearerToken(), memory->accessToken);

    // Three frames to be dropped: text that is no JSON, an id sent as a string, and an unknown
    // type. The valid push comes after them on the same socket, so once it is heard the bad ones
    // have been passed over.
    peer->sendText(QStringLiteral("not json"));
    peer->send(Json{{"type", "notification"}, {"id", "12"}});
    peer->send(Json{{"type", "mystery"}});
    notifications.push(kDemoOneClinicUserId, Json{{"title", "Referral"}, {"notification_type", "referral_sent"}});
    notifications.push(kDemoThreeClinicsUserId, Json{{"title", "Not yours"}});
    ASSERT_TRUE(waitFor([&] { return seen.events.size() == 2; }));
    // The second event has already arrived; this extra time is for an unwanted third, such as the
    // push meant for the other user.
    roundTrip();
    QTest::qWait(50);
    ASSERT_EQ(seen.events.size(), 2);
    const auto& live = std::get<NotificationReceived>(seen.events[1]).notification;
    EXPECT_EQ(live.title, QStringLiteral("Referral"));
    EXPECT_EQ(live.type, QStringLiteral("referral_sent"));
    EXPECT_TRUE(live.isUnread());
    EXPECT_TRUE(peer->isOpen()) << "bad frames never end the connection";
    EXPECT_EQ(socketsOpened(), 1);
}

TEST_F(NotificationRepositoryTest, ARefusedTokenIsRenewedOnceBeforeTheNextAttemptOtherClosesOnlyReconnect)
{
    // Pairs a close code with the token refreshes it must cause: 4001 causes one, the other codes
    // none.
    struct Case {
        int code;
        int refreshes;
    } cases[] = {{4001, 1}, {1000, 0}, {4003, 0}, {4500, 0}};
    Recorded seen;
    auto sub = watch(seen);
    // The channel refuses a token REST still takes: no REST call would renew it.
    std::optional<QString> refused;
    auto previous = service.socketGate();
    // Refuses just the remembered token and leaves other sockets to the earlier gate. The
    // reconnect can therefore succeed after 4001 only with a renewed token.
    service.setSocketGate([previous, &refused](const FakeSocket& socket) -> std::optional<int> {
        if (refused && socket.bearerToken() == refused)
            return 4001;
        return previous ? previous(socket) : std::nullopt;
    });
    for (const auto& c : cases) {
        // A round starts with exactly one snapshot recorded: the real one at first, the
        // placeholder from the end of the previous round afterwards.
        ASSERT_TRUE(waitFor([&] { return seen.snapshots() == 1; })) << c.code;
        const int opened = socketsOpened();
        const int before = listRequests();
        const int refreshesBefore = service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/refresh/"));
        // Set before the close, so that the old token is already refused when the client tries
        // again.
        if (c.code == 4001)
            refused = memory->accessToken;
        service.lastSocket()->close(c.code);
        ASSERT_TRUE(waitFor([&] { return repository->reconnectController().pending(); })) << c.code;
        // Lets a refresh reach the service while the retry is still waiting, which shows that the
        // renewal comes before the next attempt and not with it.
        roundTrip();
        EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/refresh/")) - refreshesBefore,
                  c.refreshes)
            << c.code;
        EXPECT_EQ(listRequests(), before) << c.code;
        // Long enough for the first retry delay to run out.
        time.advance(1300ms);
        ASSERT_TRUE(waitFor([&] { return seen.snapshots() == 2; })) << c.code;
        EXPECT_EQ(socketsOpened(), opened + 1) << c.code;
        EXPECT_EQ(service.lastSocket()->bearerToken(), memory->accessToken) << c.code;
        seen.events.clear();
        // The placeholder brings the count back to one without another connection, so the next
        // round again waits for a second snapshot.
        seen.events << NotificationSnapshot{};
    }
    // The gate above holds references to locals of this test, so it must not stay in the service
    // after they are gone.
    service.setSocketGate(previous);
}

TEST_F(NotificationRepositoryTest, WatchingTwiceSharesOneConnectionAndAStopEndsTheStream)
{
    Recorded first, second;
    auto a = watch(first);
    auto b = watch(second);
    ASSERT_TRUE(waitFor([&] { return first.events.size() == 1 && second.events.size() == 1; }));
    EXPECT_EQ(socketsOpened(), 1);

    repository->stopWatching();
    EXPECT_FALSE(repository->isWatching());
    ASSERT_TRUE(waitFor([&] { return notifications.openSocketCount() == 0; }));
    // Pushed while no socket is open and nobody listens; the counts at the end show that the
    // stopped streams did not receive it.
    notifications.push(kDemoOneClinicUserId, Json{{"title", "late"}});

    Recorded again;
    auto c = watch(again);
    ASSERT_TRUE(waitFor([&] { return again.events.size() == 1; }));
    EXPECT_EQ(socketsOpened(), 2);
    notifications.push(kDemoOneClinicUserId, Json{{"title", "new"}});
    ASSERT_TRUE(waitFor([&] { return again.events.size() == 2; }));
    EXPECT_EQ(first.events.size(), 1) << "the stopped stream hears nothing more";
    EXPECT_EQ(second.events.size(), 1);
}

TEST_F(NotificationRepositoryTest, AStopWhileTheConnectReadsTheTokenLeavesNoConnection)
{
    tokens->hold = true;
    Recorded seen;
    auto sub = watch(seen);
    // The connect is now stuck reading the token, the moment at which the stop has to take effect.
    ASSERT_EQ(tokens->waiting(), 1);
    repository->stopWatching();
    tokens->release();
    roundTrip();
    // Far beyond the first retry delay, so a reconnect left behind by the stopped watch would have
    // fired.
    time.advance(60s);
    roundTrip();
    EXPECT_EQ(socketsOpened(), 0);
    EXPECT_FALSE(repository->hasConnection());

    // Out and back in while the first attempt still waits: one connection, the new stream's.
    auto old = watch(seen);
    repository->stopWatching();
    Recorded fresh;
    auto now = watch(fresh);
    // Two reads wait: the one of the stopped watch and the one of the new watch. Releasing both
    // must still give one socket, because the first attempt no longer counts when its token
    // arrives.
    ASSERT_EQ(tokens->waiting(), 2);
    tokens->release();
    ASSERT_TRUE(waitFor([&] { return fresh.events.size() == 1; }));
    roundTrip();
    EXPECT_EQ(socketsOpened(), 1);
    EXPECT_EQ(notifications.openSocketCount(), 1);
    EXPECT_TRUE(seen.events.isEmpty());
}

TEST_F(NotificationRepositoryTest, WithoutATokenItWaitsWithGrowingDelays)
{
    memory->accessToken.reset();
    Recorded seen;
    auto sub = watch(seen);
    ASSERT_TRUE(waitFor([&] { return repository->reconnectController().pending(); }));
    // While the first retry waits, backoffMs() already holds the next step. 1300 ms ends the wait,
    // the attempt fails again for want of a token, and the step doubles from 2000 to 4000.
    EXPECT_EQ(repository->reconnectController().backoffMs(), 2000);
    time.advance(1300ms);
    ASSERT_TRUE(waitFor([&] { return repository->reconnectController().backoffMs() == 4000; }));
    EXPECT_EQ(socketsOpened(), 0);
}

TEST_F(NotificationRepositoryTest, RestCallsGiveFailuresAsValues)
{
    const auto list = test::await(repository->getNotifications());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 5);
    EXPECT_EQ(service.requests().last().query, QString());

    const qint64 unread = (*list)[0].id;
    const auto marked = test::await(repository->markRead(unread));
    ASSERT_TRUE(marked);
    EXPECT_FALSE(marked->isUnread());
    EXPECT_EQ(service.requests().last().path, QStringLiteral("/api/notifications/%1/read").arg(unread));
    EXPECT_TRUE(service.requests().last().raw.isEmpty()) << "no body";

    struct Case {
        const char* name;
        FakeScript script;
        Failure expected;
    } cases[] = {
        {"id as digits", FakeScript{.status = 200, .body = Json::array({Json{{"id", "12"}}})}, Failure::invalidResponse()},
        {"element not an object", FakeScript{.status = 200, .body = Json::array({Json{{"id", 1}}, 2})},
         Failure::invalidResponse()},
        {"not a list", FakeScript{.status = 200, .body = Json::object()}, Failure::invalidResponse()},
        {"server", FakeScript{.status = 500, .body = Json::object()}, Failure{FailureKind::Server, QStringLiteral("unexpected")}},
        {"dropped", FakeScript{.drop = true, .times = 0}, Failure::network()},
    };
    // A single malformed element, such as the number 2 beside a valid object, fails the whole list
    // rather than being skipped.
    for (const auto& c : cases) {
        service.script(QStringLiteral("GET"), QStringLiteral("/notifications/"), c.script);
        const auto result = test::await(repository->getNotifications());
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.expected) << c.name;
    }
    service.clearScripts();
    // An id the service does not know comes back as a Server failure carrying the service's own
    // code.
    const auto missing = test::await(repository->markRead(999));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (Failure{FailureKind::Server, QStringLiteral("NOT_FOUND")}));
}
