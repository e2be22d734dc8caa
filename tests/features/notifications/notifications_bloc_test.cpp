/*
 * Drives the notifications bloc against a fake service, its socket channel and a virtual clock.
 * Signing in opens the channel, whose snapshot and later pushes form the live items; a load adds
 * the REST list, and where both hold the same id the live copy is shown. Marking read changes the
 * state at once and then follows the service's answer. Delayed answers come due only when the test
 * advances the clock, so the tests first wait until a request has arrived and then move time on.
 * Signing out empties the state, and answers still on their way must not reach the next session.
 */
#include "features/notifications/presentation/state/notifications_bloc.h"

#include "notifications_fixture.h"

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

class NotificationsBlocTest : public test::NotificationsFixture {
protected:
    void SetUp() override
    {
        test::NotificationsFixture::SetUp();
        // The use cases share one repository, so loads, marks and the channel work on the same
        // data.
        bloc = std::make_unique<NotificationsBloc>(std::make_shared<GetNotificationsUseCase>(repository),
                                                   std::make_shared<MarkNotificationReadUseCase>(repository),
                                                   std::make_shared<WatchNotificationsUseCase>(repository),
                                                   std::make_shared<StopNotificationsUseCase>(repository), statusPtr,
                                                   time);
    }

    void TearDown() override
    {
        // Requests still in flight finish before the stack goes.
        time.advance(60s);
        roundTrip();
        QTest::qWait(20);
    }

    const NotificationsState& state() const { return bloc->state(); }
    QStringList titles() const
    {
        QStringList out;
        for (const auto& n : state().items)
            out << n.title;
        return out;
    }
    // The result points into the current state's list, so look the item up again after each event
    // instead of keeping the pointer. It is null when the id is not listed.
    const AppNotification* item(qint64 id) const
    {
        for (const auto& n : state().items)
            if (n.id == id)
                return &n;
        return nullptr;
    }
    // Five is the size of the demo user's first snapshot. A failing ASSERT in a helper leaves only
    // the helper, so the test itself carries on.
    void signIn()
    {
        statusPtr->setAuthenticated();
        ASSERT_TRUE(waitFor([&] { return state().items.size() == 5; }));
    }
    // Can be called repeatedly: the status turns to loading before add returns, so a loaded status
    // left from an earlier call does not end the wait early.
    void load()
    {
        bloc->add(NotificationsLoadRequested{});
        ASSERT_TRUE(waitFor([&] { return state().status == NotificationsStatus::loaded; }));
    }
    // Counts from the start of the test, so expected values add up over its steps. A request
    // counts once it has arrived, even while its answer is held back.
    int postsToRead() const
    {
        int n = 0;
        for (const auto& r : service.requests())
            n += r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/read"));
        return n;
    }

    std::shared_ptr<AuthStatusNotifier> statusPtr = std::make_shared<AuthStatusNotifier>();
    std::unique_ptr<NotificationsBloc> bloc;
};

} // namespace

TEST_F(NotificationsBlocTest, FollowsTheSessionFromTheChannelSnapshotAndMergesLiveCopiesFirst)
{
    EXPECT_EQ(socketsOpened(), 0) << "nobody signed in";
    signIn();
    EXPECT_EQ(state().status, NotificationsStatus::initial) << "the snapshot alone loads nothing";
    EXPECT_EQ(state().unreadCount(), 3);
    EXPECT_EQ(titles().first(), QStringLiteral("Lab results ready"));

    // The service marks one read; the REST copy says so, the live copy still does not.
    const qint64 checkedIn = state().items[1].id;
    // Goes round the bloc, straight to the repository, so the bloc's live copy stays unread while
    // the service already has it read.
    ASSERT_TRUE(test::await(repository->markRead(checkedIn)));
    load();
    EXPECT_TRUE(item(checkedIn)->isUnread()) << "the live copy wins";
    EXPECT_EQ(state().items.size(), 5);

    time.advance(1min);
    notifications.push(kDemoOneClinicUserId, Json{{"id", 77}, {"title", "First"}});
    ASSERT_TRUE(waitFor([&] { return state().arrivedTick == 1; }));
    // The same id again replaces the item instead of adding one, yet it still counts as an
    // arrival: arrivedTick goes to 2 while the list holds 77 once.
    time.advance(1min);
    notifications.push(kDemoOneClinicUserId, Json{{"id", 77}, {"title", "Second"}});
    ASSERT_TRUE(waitFor([&] { return state().arrivedTick == 2; }));
    EXPECT_EQ(titles().count(QStringLiteral("Second")), 1);
    EXPECT_FALSE(titles().contains(QStringLiteral("First")));
    EXPECT_EQ(titles().first(), QStringLiteral("Second")) << "newest first";
    EXPECT_EQ(state().lastArrived->title, QStringLiteral("Second"));
    // The three from the snapshot plus 77, counted once; the item marked through the repository is
    // still unread in its live copy.
    EXPECT_EQ(state().unreadCount(), 4);

    // A reconnect's snapshot replaces the live list: 77 stays only through REST.
    service.lastSocket()->close(1000);
    ASSERT_TRUE(waitFor([&] { return repository->reconnectController().pending(); }));
    // Loading while the channel is down brings 77 into the REST list before the new snapshot drops
    // it from the live one. Five items and 77 make the six expected below.
    load();
    // Takes the clock past the reconnect delay; the wait before it made sure that the timer was
    // already pending.
    time.advance(1300ms);
    ASSERT_TRUE(waitFor([&] { return socketsOpened() == 2; }));
    ASSERT_TRUE(waitFor([&] { return !item(checkedIn)->isUnread(); })) << "the new snapshot has the read copy";
    EXPECT_EQ(state().items.size(), 6);

    statusPtr->setUnauthenticated();
    // Checked without waiting, since the state has to be empty as soon as the session ends. Only
    // the closing of the socket takes time.
    EXPECT_TRUE(state().items.isEmpty());
    EXPECT_EQ(state().arrivedTick, 0);
    EXPECT_EQ(state().unreadCount(), 0);
    EXPECT_FALSE(state().lastArrived);
    EXPECT_EQ(state().status, NotificationsStatus::initial);
    ASSERT_TRUE(waitFor([&] { return notifications.openSocketCount() == 0; }));
}

TEST_F(NotificationsBlocTest, ALoadKeepsItemsWhileRunningAndAfterFailing)
{
    signIn();
    service.script(QStringLiteral("GET"), QStringLiteral("/notifications/"),
                   FakeScript{.status = 500, .body = Json::object(), .delay = 2s});
    bloc->add(NotificationsLoadRequested{});
    EXPECT_EQ(state().status, NotificationsStatus::loading);
    EXPECT_EQ(state().items.size(), 5);
    // The request has to be in before the clock moves. Otherwise its 2 second delay could start
    // after the advance and the answer would not come due.
    ASSERT_TRUE(waitFor([&] { return listRequests() == 1; }));
    time.advance(2s);
    ASSERT_TRUE(waitFor([&] { return state().status == NotificationsStatus::error; }));
    EXPECT_EQ(state().items.size(), 5);
    EXPECT_EQ(state().error, (Failure{FailureKind::Server, QStringLiteral("unexpected")}));
    // The scripted failure served one request, so this load gets the normal answer and must clear
    // the earlier error.
    load();
    EXPECT_FALSE(state().error);
}

TEST_F(NotificationsBlocTest, MarkingReadIsShownAtOnceThenTakesTheServiceCopy)
{
    signIn();
    load();
    const qint64 unread = state().items[0].id;
    // Title and read_at differ from what the bloc sets by itself, so the checks can tell the
    // service's copy from the local one.
    const Json copy{{"id", unread}, {"title", "As the service has it"}, {"read_at", "2025-12-31T08:00:00Z"}};
    service.script(QStringLiteral("POST"), QStringLiteral("/notifications/%1/read").arg(unread),
                   FakeScript{.status = 200, .body = copy, .delay = 3s});
    bloc->add(NotificationMarkReadRequested{unread});
    ASSERT_FALSE(item(unread)->isUnread());
    // Until the answer comes, the read time is the bloc's own clock; the virtual clock has not
    // moved since the event.
    EXPECT_EQ(*item(unread)->readAt, time.now().toLocalTime());
    ASSERT_TRUE(waitFor([&] { return postsToRead() == 1; }));
    time.advance(3s);
    ASSERT_TRUE(waitFor([&] { return item(unread)->title == QStringLiteral("As the service has it"); }));
    EXPECT_EQ(*item(unread)->readAt, QDateTime(QDate(2025, 12, 31), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(postsToRead(), 1);

    // Read already and no longer live: nothing is sent. Unknown id: nothing either.
    bloc->add(NotificationMarkReadRequested{unread});
    bloc->add(NotificationMarkReadRequested{424242});
    // Gives a request sent by mistake the chance to show up before the count is checked.
    roundTrip();
    EXPECT_EQ(postsToRead(), 1);

    // A refused mark shows it unread again once the answer is in.
    const qint64 another = state().items[1].id;
    service.script(QStringLiteral("POST"), QStringLiteral("/notifications/{id}/read"),
                   FakeScript{.status = 500, .body = Json::object(), .delay = 3s});
    bloc->add(NotificationMarkReadRequested{another});
    EXPECT_FALSE(item(another)->isUnread());
    ASSERT_TRUE(waitFor([&] { return postsToRead() == 2; }));
    time.advance(3s);
    ASSERT_TRUE(waitFor([&] { return item(another)->isUnread(); }));

    // Only live: it stays listed, read, before any load.
    notifications.push(kDemoOneClinicUserId, Json{{"id", 88}, {"title", "Live"}});
    ASSERT_TRUE(waitFor([&] { return item(88) != nullptr; }));
    bloc->add(NotificationMarkReadRequested{88});
    ASSERT_NE(item(88), nullptr);
    EXPECT_FALSE(item(88)->isUnread());
    EXPECT_EQ(item(88)->title, QStringLiteral("Live"));
    ASSERT_TRUE(waitFor([&] { return postsToRead() == 3; }));
    roundTrip();
    ASSERT_NE(item(88), nullptr);
    EXPECT_FALSE(item(88)->isUnread());
    // Live copies win over REST ones, so an unread live copy of 88 left behind would show again
    // after this load.
    load();
    ASSERT_NE(item(88), nullptr);
    EXPECT_FALSE(item(88)->isUnread());
}

TEST_F(NotificationsBlocTest, MarkAllSendsOneRequestPerUnreadAndRefusesASecondRun)
{
    signIn();
    load();
    bloc->add(NotificationsMarkAllReadRequested{});
    // Three unread items in the demo data give three requests, the base for the totals further
    // down.
    ASSERT_TRUE(waitFor([&] { return !state().isMarkingAll && postsToRead() == 3; }));
    EXPECT_EQ(state().unreadCount(), 0);
    EXPECT_EQ(state().items.size(), 5) << "the live ones stay listed, read";
    bloc->add(NotificationsMarkAllReadRequested{});
    roundTrip();
    EXPECT_EQ(postsToRead(), 3) << "nothing unread, nothing sent";

    notifications.push(kDemoOneClinicUserId, Json{{"id", 90}, {"title", "a"}});
    notifications.push(kDemoOneClinicUserId, Json{{"id", 91}, {"title", "b"}});
    ASSERT_TRUE(waitFor([&] { return state().unreadCount() == 2; }));
    load();
    const Json copy{{"id", 90}, {"title", "a, as the service has it"}, {"read_at", "2025-12-31T08:00:00Z"}};
    service.script(QStringLiteral("POST"), QStringLiteral("/notifications/90/read"),
                   FakeScript{.status = 200, .body = copy, .delay = 5s});
    // With times at 0 the script keeps answering request after request, whereas the others here
    // serve one. Notification 90 still gets the answer scripted for its own path.
    service.script(QStringLiteral("POST"), QStringLiteral("/notifications/{id}/read"), FakeScript{.delay = 5s, .times = 0});
    bloc->add(NotificationsMarkAllReadRequested{});
    EXPECT_TRUE(state().isMarkingAll);
    EXPECT_EQ(state().unreadCount(), 0);
    // Three from the first run plus 90 and 91.
    ASSERT_TRUE(waitFor([&] { return postsToRead() == 5; })) << "both sent before either answered";
    bloc->add(NotificationsMarkAllReadRequested{});
    // Arrives after the run has picked its items, so no request goes out for it: the total stays
    // at 5 and 92 is still unread at the end.
    notifications.push(kDemoOneClinicUserId, Json{{"id", 92}, {"title", "during"}});
    ASSERT_TRUE(waitFor([&] { return item(92) != nullptr; }));
    time.advance(5s);
    ASSERT_TRUE(waitFor([&] { return !state().isMarkingAll; }));
    EXPECT_EQ(postsToRead(), 5);
    EXPECT_TRUE(item(92)->isUnread()) << "an arrival during the wait is in the final list";
    EXPECT_EQ(item(90)->title, QStringLiteral("a, as the service has it")) << "answers replace the local copies";
    EXPECT_FALSE(item(91)->isUnread());
}

TEST_F(NotificationsBlocTest, MarkAllSendsAFewAtATimeAndShowsTheRefusedOnesUnreadAgain)
{
    signIn();
    // Ids 100 to 109 add ten unread items to the three of the snapshot, hence 13 unread out of 15
    // listed.
    for (qint64 id = 100; id < 110; ++id)
        notifications.push(kDemoOneClinicUserId, Json{{"id", id}, {"title", "n"}});
    ASSERT_TRUE(waitFor([&] { return state().unreadCount() == 13; }));
    service.script(QStringLiteral("POST"), QStringLiteral("/notifications/103/read"),
                   FakeScript{.status = 500, .body = Json::object(), .delay = 5s});
    service.script(QStringLiteral("POST"), QStringLiteral("/notifications/{id}/read"), FakeScript{.delay = 5s, .times = 0});
    bloc->add(NotificationsMarkAllReadRequested{});
    EXPECT_EQ(state().unreadCount(), 0);
    EXPECT_EQ(state().items.size(), 15);

    // Thirteen requests, never more than the bound waiting at once.
    int sent = 0;
    // Each pass expects one full batch, or what is left of the 13. With a bound of 4, for example,
    // the batches would be 4, 4, 4 and 1. Since the delays are equal, one advance answers the
    // whole batch and lets the next go out.
    while (sent < 13) {
        const int batch = std::min<int>(int(NotificationsBloc::kMarkAllInFlight), 13 - sent);
        ASSERT_TRUE(waitFor([&] { return postsToRead() == sent + batch; })) << sent;
        // Without this pause a request beyond the bound could arrive just after the check and be
        // missed.
        roundTrip();
        EXPECT_EQ(postsToRead(), sent + batch) << "the next wait for these answers";
        sent += batch;
        time.advance(5s);
    }
    ASSERT_TRUE(waitFor([&] { return !state().isMarkingAll; }));
    // Twelve marks hold; only 103, answered with a 500, returns to unread, and it does not stop
    // the others from being sent.
    EXPECT_EQ(state().unreadCount(), 1);
    EXPECT_TRUE(item(103)->isUnread());
    EXPECT_EQ(state().items.size(), 15);
}

TEST_F(NotificationsBlocTest, AnAnswerOfASignedOutSessionNeverReachesTheNextUser)
{
    signIn();
    load();
    // Both scripts hold their answer for 5 seconds, so a list and a mark are still open when the
    // session changes. The list count below is 2 because the load above already made one request.
    service.script(QStringLiteral("GET"), QStringLiteral("/notifications/"), FakeScript{.delay = 5s});
    service.script(QStringLiteral("POST"), QStringLiteral("/notifications/{id}/read"), FakeScript{.delay = 5s});
    bloc->add(NotificationsLoadRequested{});
    bloc->add(NotificationMarkReadRequested{state().items[0].id});
    ASSERT_TRUE(waitFor([&] { return listRequests() == 2 && postsToRead() == 1; }));

    statusPtr->setUnauthenticated();
    // The user is switched while signed out, so that the channel opened by the next line belongs
    // to the second user.
    signInAs(kDemoThreeClinicsPhone);
    statusPtr->setAuthenticated();
    ASSERT_TRUE(waitFor([&] { return state().items.size() == 2; }));
    // Now the first user's answers come due, with the second user's snapshot already shown.
    time.advance(5s);
    roundTrip();
    // There is no event to wait for when nothing should happen, so real time is given for a late
    // answer to do its damage before the checks.
    QTest::qWait(50);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Referral accepted"), QStringLiteral("Clinic hours updated")}));
    // A list answer from the old session would have turned this to loaded.
    EXPECT_EQ(state().status, NotificationsStatus::initial);
    EXPECT_EQ(state().unreadCount(), 1);
    load();
    EXPECT_EQ(state().items.size(), 2);
}
