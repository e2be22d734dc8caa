/*
 * Drives the live queue store over the fake service's REST and WebSocket channel, from the first
 * page to sign-out, and checks the states it publishes. A test seeds bookings, starts watching,
 * then acts from one of three sides: a frame or close sent from the service's socket, a scripted
 * REST answer, or an action on the store. Results are read from `states`, `errors` and the
 * service's request counts. What should happen is awaited with `waitUntil`; what should not is
 * checked after a later frame has been handled or after a short real wait.
 */
#include "features/queue/data/repositories/queue_repository_impl.h"
#include "features/queue/domain/usecases/queue_use_cases.h"
#include "features/queue/queue_service_fixture.h"

#include "core/error/transport_failure.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"

namespace orv {
namespace {

using namespace std::chrono_literals;

// The live store over the real REST and channel of the local service; the
// client's timers (backoff, watchdog) run on virtual time.
class QueueStoreTest : public test::QueueServiceFixture {
protected:
    void SetUp() override
    {
        // The fixture's part comes first, since `makeStore` uses the data source and client it
        // builds. A random value of 0 takes the jitter out of the backoff, which makes the first
        // wait exactly 1 s.
        QueueServiceFixture::SetUp();
        random.fallbackDouble = 0;
        // The first hook counts snapshots for `seenSnapshot`; the second records the patients
        // whose clinical data the store reports as changed.
        store = makeStore({[this] { ++refreshes; }, [this](qint64 p) { invalidated << p; }});
    }
    void TearDown() override
    {
        // Ends the stream while the lists its callbacks write to still exist; the wait then lets
        // the event loop finish what closing began.
        store->disconnect();
        QTest::qWait(20);
    }

    // Starts a fresh subscription and empties `states` only: `errors`, `ends` and `refreshes`
    // carry on over a second call, which the clinic switch test relies on for `ends`.
    void watch()
    {
        states.clear();
        sub = store->watchQueue().listen([this](const QueueStreamState& s) { states.push_back(s); },
                                         [this](std::exception_ptr e) {
                                             // The stream hands its error over as an exception
                                             // pointer, so it has to be rethrown to get at the
                                             // `Failure`. An exception of another type is not
                                             // caught here.
                                             try {
                                                 std::rethrow_exception(e);
                                             } catch (const Failure& f) {
                                                 errors << f;
                                             }
                                         },
                                         [this] { ++ends; });
    }
    void watchConnected()
    {
        watch();
        waitUntil([&] { return queue.sockets(11).size() == 1 && !states.empty() && seenSnapshot(); });
    }
    // The snapshot is the state after "connected" that the channel caused.
    bool seenSnapshot() const { return refreshes > snapshotsBefore; }
    // Needs at least one published state, so `watchConnected` waits until `states` is not empty.
    const QueueStreamState& last() const { return states.back(); }
    QList<qint64> ids() const
    {
        QList<qint64> out;
        for (const QueueEntry& e : last().entries)
            out << e.id;
        return out;
    }
    // The pointer leads into the newest state and may dangle once `states` grows, so call this
    // again after each wait instead of keeping the result. Null means the id is not listed.
    const QueueEntry* entry(qint64 id) const
    {
        for (const QueueEntry& e : last().entries)
            if (e.id == id)
                return &e;
        return nullptr;
    }
    static Json paid(qint64 amount) { return Json{{"collected", amount}, {"refunded", 0}, {"net", amount}, {"payment_method", "cash"}}; }

    // Hides the fixture's own `store`, which is the preference storage; in these tests the name
    // means the queue store.
    std::shared_ptr<QueueRepositoryImpl> store;
    std::vector<QueueStreamState> states;
    QList<Failure> errors;
    Subscription sub;
    int refreshes = 0;
    int ends = 0;
    // The snapshot count to wait past. Left at 0 it asks for the first snapshot; set to
    // `refreshes` it asks for one more.
    int snapshotsBefore = 0;
    QList<qint64> invalidated;
};

TEST_F(QueueStoreTest, FirstLoadThenTheChannelKeepsTheListWithWhatOnlyRestKnows)
{
    const qint64 a = addEntry("waiting", "Zainab Ali", paid(25000)).id;
    const qint64 b = addEntry("present").id;
    QList<int> counts;
    auto countSub = store->watchWaitingCount().listen([&](const int& n) { counts << n; });
    // A listener is given the current count at once, 0 before anything has loaded.
    EXPECT_EQ(counts, QList<int>{0});
    watchConnected();
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[0].status, QueueConnectionStatus::reconnecting);
    EXPECT_EQ(states[1].status, QueueConnectionStatus::connected);
    // The snapshot has no payments: the one from page 1 stays.
    EXPECT_EQ(entry(a)->payment->collected, 25000);
    EXPECT_EQ(last().total, 2);
    // One entry is waiting and one present, yet the count is 2: a present patient counts too.
    EXPECT_EQ(counts.last(), 2);
    EXPECT_EQ(sent().first(), QStringLiteral("GET /11/queue/?page=1&page_size=20"));

    // Update keeps payment and arrival; payment frames merge.
    const auto n = states.size();
    // The actions go through `remote`, past the store, so the list can change only by the frames
    // the service sends.
    ASSERT_TRUE(test::await(remote->call(11, a)));
    waitUntil([&] { return states.size() > n && entry(a)->state == QueueEntryState::inProgress; });
    EXPECT_EQ(entry(a)->payment->collected, 25000);
    ASSERT_TRUE(test::await(remote->pay(11, b, 10000, QString(), PaymentMethod::card, QString())));
    waitUntil([&] { return entry(b)->payment.has_value(); });
    EXPECT_EQ(entry(b)->payment->method, PaymentMethod::card);
    // A completed patient stays for the day, as a reconnect's snapshot keeps them; a cancelled one goes.
    ASSERT_TRUE(test::await(remote->complete(11, a)));
    waitUntil([&] { return entry(a)->state == QueueEntryState::done; });
    EXPECT_EQ(last().total, 2);
    EXPECT_EQ(entry(a)->payment->collected, 25000);
    // Only the frame says cancelled; the booking at the service is left as it was. An update with
    // that state has to act as a removal.
    Json cancelled = fake::FakeQueue::socketEntry(*bookings.find(11, b));
    cancelled["type"] = "update";
    cancelled["state"] = "cancelled";
    queue.sockets(11).first()->send(cancelled);
    waitUntil([&] { return !entry(b); });
    EXPECT_EQ(last().total, 1);

    // Vitals for a patient without the flag publish nothing; the clinical frame only tells the engine.
    const auto before = states.size();
    queue.sockets(11).first()->send(Json{{"type", "vitals_updated"}, {"patient", 4242}});
    queue.sockets(11).first()->send(Json{{"type", "clinical_data_updated"}, {"patient", 7001}});
    // Frames arrive in the order sent, so once the clinical one has been handled the vitals one
    // before it has been too, and an unchanged number of states shows that neither published.
    waitUntil([&] { return invalidated == QList<qint64>{7001}; });
    EXPECT_EQ(states.size(), before);
    // A remove of an id not listed still publishes.
    queue.sockets(11).first()->send(Json{{"type", "remove"}, {"id", 1}});
    waitUntil([&] { return states.size() == before + 1; });
}

TEST_F(QueueStoreTest, APaymentForAnUnknownIdFetchesItUnlessItWasRemovedMeanwhile)
{
    addEntry("waiting");
    watchConnected();
    // Seeded without `bookings.changed`, so the payment frame is the first the store hears of this
    // id, and it has to fetch the entry by REST.
    const qint64 late = addEntry("present", "Huda Salman").id;
    queue.sockets(11).first()->send(Json{{"type", "payment_updated"}, {"id", late}, {"payment", paid(5000)}});
    waitUntil([&] { return entry(late) != nullptr; });
    EXPECT_EQ(ids().last(), late);

    // The fetch is slow; the patient is removed while it runs.
    const qint64 gone = addEntry("present", "Omar Faisal").id;
    service.script(QStringLiteral("GET"), QStringLiteral("/11/queue/{id}/"), {.delay = 2s});
    queue.sockets(11).first()->send(Json{{"type", "payment_updated"}, {"id", gone}, {"payment", paid(5000)}});
    // The removal must land while the fetch is under way, so wait until the request has reached
    // the service; its answer is held until `serviceTime` moves.
    waitUntil([&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/%1/").arg(gone)) == 1; });
    queue.sockets(11).first()->send(Json{{"type", "remove"}, {"id", gone}});
    const auto n = states.size();
    waitUntil([&] { return states.size() == n + 1; });
    serviceTime.advance(2s);
    // Nothing should follow, so there is no condition to wait for; the pause gives the late answer
    // time to arrive. The one extra state is the removal's own.
    QTest::qWait(100);
    EXPECT_EQ(entry(gone), nullptr);
    EXPECT_EQ(states.size(), n + 1);
}

TEST_F(QueueStoreTest, AFailedPaymentReadIsShownAndTriedAgainWithTheReconnectsBackoff)
{
    addEntry("waiting");
    watchConnected();
    random.fallbackDouble = 0;
    // Two refusals, after which the service answers by itself: the first read and the first retry
    // fail, the second retry succeeds.
    service.script(QStringLiteral("GET"), QStringLiteral("/11/queue/{id}/"), {.status = 503, .times = 2});
    const qint64 late = addEntry("present", "Huda Salman").id;
    const QString one = QStringLiteral("/11/queue/%1/").arg(late);
    bookings.find(11, late)->payment = paid(5000);
    // The update brings in a new patient, and the store then reads the entry by REST for its
    // payment.
    bookings.changed(*bookings.find(11, late));
    // The row is listed although its payment could not be read, and the flag sets that apart from
    // a patient who has paid nothing.
    waitUntil([&] { return entry(late) && entry(late)->paymentReadFailed; });
    EXPECT_FALSE(entry(late)->paymentRead);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), one), 1);
    // 1 s, then 2 s, as the channel's reconnects wait.
    clientTime.advance(999ms);
    // At 999 ms the timer is one millisecond short, so a second request must not go out however
    // long real time runs; the next advance completes the 1000 ms.
    QTest::qWait(30);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), one), 1);
    clientTime.advance(1ms);
    waitUntil([&] { return service.countOf(QStringLiteral("GET"), one) == 2; });
    // The second failure waits twice as long.
    waitUntil([&] { return clientTime.nextDelay() == 2000ms; });
    EXPECT_TRUE(entry(late)->paymentReadFailed);
    // Safe to advance only because the wait above saw the new timer set: time moved before that
    // would not count towards its 2 s.
    clientTime.advance(2s);
    waitUntil([&] { return entry(late)->paymentRead; });
    EXPECT_FALSE(entry(late)->paymentReadFailed);
    EXPECT_EQ(entry(late)->payment->collected, 5000);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), one), 3);
}

TEST_F(QueueStoreTest, AuthExpiredTwiceReinitialisesAtOnceAndTheThirdSignsOut)
{
    addEntry("waiting");
    watchConnected();
    // From now on every channel is refused before it sends anything.
    service.setSocketGate([](const fake::FakeSocket&) { return std::optional<int>(4001); });
    queue.sockets(11).first()->close(4001);
    // The close above is the first refusal and leads to the second page read. That round's channel
    // is refused too, which leads to the third read, and its refusal is the third in a row and
    // signs out. Client time is not advanced, so neither round waited for a backoff.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        waitUntil([&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/")) == round + 1; });
    }
    waitUntil([&] { return last().status == QueueConnectionStatus::unauthorized; });
    waitUntil([&] { return !status.value(); });
    // The third ends the session as every sign-out does: the analytics
    // identity, the tokens and the user's clinic keys go.
    EXPECT_EQ(analytics.calls, QStringList{QStringLiteral("reset")});
    EXPECT_TRUE(status.takeSessionEnded());
    EXPECT_FALSE(tokens.accessToken);
    EXPECT_FALSE(tokens.refreshToken);
    EXPECT_FALSE(preferences->getClinicId());
    EXPECT_FALSE(preferences->getDoctorId());
    EXPECT_TRUE(store->reconnect().terminal());
    // A minute of client time would fire any retry still set; the count stays at 3, the first load
    // and the two rounds.
    clientTime.advance(60s);
    QTest::qWait(50);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/")), 3);
}

TEST_F(QueueStoreTest, NoTokenEndsTheSessionAsEveryWayOutDoesAndAnUnreadableOneIsTriedAgain)
{
    addEntry("waiting");
    // A store that cannot say: reconnecting, nothing cleared.
    tokens.failReads = 2;
    watch();
    waitUntil([&] { return store->reconnect().pending(); });
    EXPECT_FALSE(store->reconnect().terminal());
    EXPECT_TRUE(status.value());
    EXPECT_TRUE(tokens.refreshToken);
    EXPECT_TRUE(store->reconnect().pending());

    // An empty token is none: the session ends with everything of the user.
    tokens.accessToken = QString();
    // The access token is now present but empty, so a check for presence alone would take it for a
    // token. Two seconds cover the first wait of 1 s, after which the store reads it again.
    clientTime.advance(2s);
    waitUntil([&] { return last().status == QueueConnectionStatus::unauthorized; });
    waitUntil([&] { return !status.value(); });
    EXPECT_EQ(analytics.calls, QStringList{QStringLiteral("reset")});
    EXPECT_FALSE(tokens.refreshToken);
    EXPECT_FALSE(preferences->getClinicId());
    EXPECT_TRUE(store->reconnect().terminal());
    // Neither the unreadable token nor the empty one let a page request out.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/")), 0);
}

TEST_F(QueueStoreTest, AnExpiredTokenRenewedByPageOneOpensTheChannel)
{
    addEntry("waiting");
    // The service now refuses the access token the client still holds, while the refresh token can
    // still be exchanged.
    session.expireAccessTokens();
    watch();
    waitUntil([&] { return queue.sockets(11).size() == 1 && seenSnapshot(); });
    // Page 1's 401 renewed the pair once and its retry took the list; the
    // channel opened once, with the new token, and no second round followed.
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/refresh/")), 1);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/")), 2);
    EXPECT_EQ(sent().count(QStringLiteral("WS /ws/11/queue/")), 1);
    EXPECT_EQ(queue.sockets(11).first()->bearerToken(), tokens.accessToken);
}

TEST_F(QueueStoreTest, AChannelRefusingATokenRestStillTakesRenewsItBeforeTheNextAttempt)
{
    addEntry("waiting");
    watchConnected();
    // A copy, because the renewal replaces the value in `tokens`.
    const QString refused = *tokens.accessToken;
    // The channel no longer takes the token, REST still does: page 1 alone
    // would never renew it.
    auto previous = service.socketGate();
    // The gate already in place keeps deciding about other tokens, so the rest of the service's
    // behaviour is unchanged. It may be empty, in which case the socket is let in.
    service.setSocketGate([previous, refused](const fake::FakeSocket& socket) -> std::optional<int> {
        if (socket.bearerToken() == refused)
            return 4001;
        return previous ? previous(socket) : std::nullopt;
    });
    queue.sockets(11).first()->close(4001);
    // The token is part of the condition because the last state still says connected until the
    // client has noticed the close.
    waitUntil([&] {
        return queue.sockets(11).size() == 1 && queue.sockets(11).first()->bearerToken() != refused &&
               last().status == QueueConnectionStatus::connected;
    });
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/refresh/")), 1);
    EXPECT_EQ(queue.sockets(11).first()->bearerToken(), tokens.accessToken);
    EXPECT_TRUE(status.value());
    EXPECT_TRUE(preferences->getClinicId());
    EXPECT_FALSE(store->reconnect().terminal());
}

TEST_F(QueueStoreTest, ARemovedPatientStaysGoneUntilTheChannelSaysSo)
{
    const qint64 gone = addEntry("waiting", "Zainab Ali").id;
    const qint64 other = addEntry("present", "Huda Salman").id;
    watchConnected();
    // The service took the removal, but its frame has not come yet.
    service.script(QStringLiteral("POST"), QStringLiteral("/11/reservations/{id}/cancel/"),
                   {.status = 200, .body = Json::object()});
    // The scripted answer takes the place of the service's own handling, so the booking stays as
    // it was and the list can only change by the store applying the removal itself.
    ASSERT_TRUE(test::await(store->remove(gone)));
    EXPECT_EQ(entry(gone), nullptr);
    EXPECT_EQ(last().total, 1);
    // A frame sent before the removal, and news of another patient, do not bring it back.
    Json stale = fake::FakeQueue::socketEntry(*bookings.find(11, gone));
    stale["type"] = "update";
    queue.sockets(11).first()->send(stale);
    queue.sockets(11).first()->send(Json{{"type", "payment_updated"}, {"id", gone}, {"payment", paid(5000)}});
    // This news is sent last: when the changed note shows up, the two frames about the removed
    // patient have been handled.
    bookings.find(11, other)->notes = QStringLiteral("Back pain");
    bookings.changed(*bookings.find(11, other));
    waitUntil([&] { return entry(other)->notes == QStringLiteral("Back pain"); });
    // A fetch started by the payment frame would not follow the order of the frames, so it gets a
    // little time of its own before the request count is checked.
    QTest::qWait(50);
    EXPECT_EQ(entry(gone), nullptr);
    EXPECT_EQ(last().total, 1);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/%1/").arg(gone)), 0);
    // The channel's own removal confirms it; nothing is counted twice.
    queue.sockets(11).first()->send(Json{{"type", "remove"}, {"id", gone}});
    const auto n = states.size();
    waitUntil([&] { return states.size() == n + 1; });
    EXPECT_EQ(last().total, 1);
    EXPECT_EQ(ids(), QList<qint64>{other});
}

TEST_F(QueueStoreTest, ARemovalTheServiceAnswersAsAlreadyGoneIsAppliedAsOne)
{
    const qint64 gone = addEntry("waiting", "Zainab Ali").id;
    const qint64 other = addEntry("present", "Huda Salman").id;
    watchConnected();
    service.script(QStringLiteral("POST"), QStringLiteral("/11/reservations/{id}/cancel/"),
                   {.status = 404, .body = Json{{"code", "QUEUE_ENTRY_NOT_FOUND"}}});
    // The 404 says the entry is already gone, which is what the caller wanted, so the use case
    // reports success and the row leaves the list.
    EXPECT_TRUE(test::await(RemoveQueueEntryUseCase(store).call(gone)));
    EXPECT_EQ(ids(), QList<qint64>{other});
    EXPECT_EQ(last().total, 1);
    // The next state from the store still lacks it, and so does a frame sent before.
    Json stale = fake::FakeQueue::socketEntry(*bookings.find(11, gone));
    stale["type"] = "update";
    queue.sockets(11).first()->send(stale);
    // Serves as a marker: it follows the stale frame on the same socket, so seeing this note means
    // the stale one was handled.
    bookings.find(11, other)->notes = QStringLiteral("Back pain");
    bookings.changed(*bookings.find(11, other));
    waitUntil([&] { return entry(other)->notes == QStringLiteral("Back pain"); });
    EXPECT_EQ(ids(), QList<qint64>{other});
    EXPECT_EQ(last().total, 1);

    // Any other refusal leaves the entry where it is.
    service.script(QStringLiteral("POST"), QStringLiteral("/11/reservations/{id}/cancel/"),
                   {.status = 409, .body = Json{{"code", "RESERVATION_NOT_CANCELLABLE"}}});
    EXPECT_FALSE(test::await(store->remove(other)));
    EXPECT_EQ(ids(), QList<qint64>{other});
}

TEST_F(QueueStoreTest, AnEntryAFrameRemovedStaysGoneUntilTheChannelListsItAgain)
{
    const qint64 cancelled = addEntry("waiting", "Zainab Ali").id;
    const qint64 other = addEntry("present", "Huda Salman").id;
    watchConnected();
    // Cancelled at another desk; the answers below were read before that frame.
    queue.sockets(11).first()->send(Json{{"type", "remove"}, {"id", cancelled}});
    waitUntil([&] { return entry(cancelled) == nullptr; });
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // Each case offers the removed entry a way back. The booking itself was not changed at the
    // service, so the call's answer and the page both still carry it as waiting.
    const std::vector<Case> cases = {
        {"an action answer", [&] {
             service.script(QStringLiteral("POST"), QStringLiteral("/11/queue/{id}/call/"),
                            {.status = 200, .body = bookings.find(11, cancelled)->toJson()});
             ASSERT_TRUE(test::await(store->call(cancelled)));
         }},
        {"a page", [&] { ASSERT_TRUE(test::await(store->loadMore(1))); }},
        {"a payment frame", [&] {
             queue.sockets(11).first()->send(
                 Json{{"type", "payment_updated"}, {"id", cancelled}, {"payment", paid(5000)}});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        // Using the case name as the note makes each round's marker new; a fixed text would be
        // there from the round before, and the wait would end at once.
        bookings.find(11, other)->notes = QString::fromLatin1(c.name);
        bookings.changed(*bookings.find(11, other));
        waitUntil([&] { return entry(other)->notes == QString::fromLatin1(c.name); });
        EXPECT_EQ(ids(), QList<qint64>{other});
        EXPECT_EQ(last().total, 1);
    }
    // The payment frame must not start a fetch, because this id is known to be removed, unlike the
    // unknown one in the payment test above.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/%1/").arg(cancelled)), 0);

    // A snapshot that lists it again is the channel's word.
    queue.sockets(11).first()->send(queue.snapshotFrame(11));
    // A full list from the channel outranks the earlier removal, where REST answers did not, and
    // the total goes from 1 back to 2.
    waitUntil([&] { return entry(cancelled) != nullptr; });
    EXPECT_EQ(last().total, 2);
}

TEST_F(QueueStoreTest, WithoutAClinicTheWatcherHearsItAndNothingConnects)
{
    ASSERT_TRUE(preferences->clear());
    watch();
    waitUntil([&] { return !errors.isEmpty(); });
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().code, QStringLiteral("NO_CLINIC_SELECTED"));
    // No state is published at all, so a watcher has to cope with an error as the first thing it
    // hears.
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(queue.sockets(11).isEmpty());
}

TEST_F(QueueStoreTest, AnEventBetweenAuthClosesResetsTheCountAndForbiddenClearsTheClinic)
{
    addEntry("waiting");
    watchConnected();
    // Three closes with 4001 in a row would sign out, but the snapshot after each reconnect starts
    // the count afresh, so the tokens survive.
    for (int round = 1; round <= 3; ++round) {
        queue.sockets(11).first()->close(4001);
        waitUntil([&] { return queue.sockets(11).size() == 1 && last().status == QueueConnectionStatus::connected; });
        // The new connection's snapshot counts as an event.
        snapshotsBefore = refreshes;
        waitUntil([&] { return seenSnapshot(); });
    }
    EXPECT_TRUE(tokens.accessToken);
    // A single 4003 is enough: the clinic choice is cleared and retries stop, with no count as
    // there is for 4001.
    queue.sockets(11).first()->close(4003);
    waitUntil([&] { return last().status == QueueConnectionStatus::forbidden; });
    EXPECT_FALSE(preferences->getClinicId());
    EXPECT_TRUE(store->reconnect().terminal());
}

TEST_F(QueueStoreTest, FailuresBackOffWithJitterAndTheNetworkOrAResumeReconnectsAtOnce)
{
    addEntry("waiting");
    random.fallbackDouble = 0.5;
    // Two refusals give two waits to measure; the third request is answered by the service itself.
    service.script(QStringLiteral("GET"), QStringLiteral("/11/queue/"), {.status = 503, .times = 2});
    watch();
    waitUntil([&] { return errors.size() == 1; });
    // Compared with what the shared mapping makes of a 503, so the test need not repeat which kind
    // that is.
    EXPECT_EQ(errors.first().kind, mapTransportError(HttpError{HttpErrorKind::BadResponse, {}, HttpResponse{.status = 503}, {}}).kind);
    EXPECT_EQ(last().status, QueueConnectionStatus::reconnecting);
    // 1 s and a jitter of 0.5 × 300 ms.
    clientTime.advance(1149ms);
    QTest::qWait(50);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/")), 1);
    clientTime.advance(1ms);
    waitUntil([&] { return errors.size() == 2; });
    // Then 2 s and 300 ms.
    clientTime.advance(2299ms);
    // The jitter doubles with the wait: 2000 ms plus 0.5 × 600 ms is 2300, twice the 1150 of the
    // first. At 2299 the third read must still be outstanding.
    QTest::qWait(50);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/")), 2);
    clientTime.advance(1ms);
    waitUntil([&] { return queue.sockets(11).size() == 1 && last().status == QueueConnectionStatus::connected; });

    // Back online and resumed: dropped and connected again without waiting.
    connectivity.setOnline(false);
    connectivity.setOnline(true);
    // Three reads so far, two failed and one good; the network's return makes a fourth and the
    // resume a fifth, with client time standing still.
    waitUntil([&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/")) == 4; });
    waitUntil([&] { return queue.sockets(11).size() == 1; });
    lifecycle.emitState(AppLifecycleState::Resumed);
    waitUntil([&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/")) == 5; });
}

TEST_F(QueueStoreTest, AHalfOpenLinkRecoversWithinTheWatchdogAndOneBackoff)
{
    addEntry("waiting");
    watchConnected();
    queue.sockets(11).first()->goHalfOpen();
    // No close reaches the client over a half-open link, so only silence can give it away; one
    // second past the watchdog's window makes the client drop the channel.
    clientTime.advance(WsFrameGate::kWindow + 1s);
    waitUntil([&] { return last().status == QueueConnectionStatus::reconnecting; });
    clientTime.advance(1s);
    // At least one socket, since the service may still hold the half-open one; the second page
    // read is what shows that a new round has run.
    waitUntil([&] { return queue.sockets(11).size() >= 1 && last().status == QueueConnectionStatus::connected &&
                           service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/")) == 2; });
}

TEST_F(QueueStoreTest, AClinicSwitchDuringASlowFirstPageKeepsOnlyTheNewClinic)
{
    addEntry("waiting", "Zainab Ali");
    // Built by hand because `addEntry` places its bookings in clinic 11.
    fake::FakeBooking other;
    other.clinic = 22;
    other.doctor = 502;
    other.date = queue.today();
    other.fullName = QStringLiteral("Omar Faisal");
    other.phone = QStringLiteral("+9647802020202");
    other.state = QStringLiteral("waiting");
    other.createdAt = QStringLiteral("2026-03-01T10:00:00Z");
    const qint64 otherId = bookings.add(other).id;

    // Holds clinic 11's first page until `serviceTime` moves, so the switch happens while that
    // request is still open.
    service.script(QStringLiteral("GET"), QStringLiteral("/11/queue/"), {.delay = 5s});
    watch();
    waitUntil([&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/")) == 1; });
    store->disconnect();
    // The watcher learns that its stream ended, and nothing reaches it after.
    EXPECT_EQ(ends, 1);
    ClinicSelection clinic;
    clinic.id = 22;
    clinic.name = QStringLiteral("Karbala Clinic");
    ASSERT_TRUE(preferences->saveClinic(clinic));
    watch();
    waitUntil([&] { return queue.sockets(22).size() == 1 && !states.empty() && ids() == QList<qint64>{otherId}; });
    // Releases the old clinic's page after the new list is up; it must neither replace that list
    // nor open a channel for clinic 11.
    serviceTime.advance(5s);
    QTest::qWait(150);
    EXPECT_EQ(ids(), QList<qint64>{otherId});
    EXPECT_TRUE(queue.sockets(11).isEmpty());
    EXPECT_EQ(ends, 1);
    store->disconnect();
    EXPECT_EQ(ends, 2);
}

TEST_F(QueueStoreTest, PagingActionsAndReorderMergeAsTheyShould)
{
    QList<qint64> made;
    // 22 is more than one page of 20, so page 1 alone could not fill the list.
    for (int i = 0; i < 22; ++i)
        made << addEntry("waiting").id;
    watchConnected();
    ASSERT_EQ(last().entries.size(), 22); // the snapshot brought all of them
    EXPECT_TRUE(test::await(store->loadMore(2)));
    EXPECT_EQ(last().entries.size(), 22);
    // A page repeating an id gives one row.
    Json dup = bookings.find(11, made.first())->toJson();
    // An id the list does not hold yet, so the two copies in the same answer have to be joined
    // with each other, not with an existing row.
    dup["id"] = 424242;
    service.script(QStringLiteral("GET"), QStringLiteral("/11/queue/"),
                   {.status = 200, .body = Json{{"total", 30}, {"page", 3}, {"page_size", 20}, {"results", {dup, dup}}}});
    EXPECT_TRUE(test::await(store->loadMore(3)));
    EXPECT_EQ(ids().count(424242), 1);
    EXPECT_EQ(last().total, 30);
    // Live changes move the total by what changed: pages not loaded yet stay counted.
    queue.sockets(11).first()->send(Json{{"type", "remove"}, {"id", 424242}});
    waitUntil([&] { return ids().count(424242) == 0; });
    EXPECT_EQ(last().total, 29);
    // The total runs 30 from the page, 29 after the remove, still 29 after this one for an id that
    // is not listed, then 30 with the walk-in.
    queue.sockets(11).first()->send(Json{{"type", "remove"}, {"id", 999999}});
    const qint64 walkIn = addEntry("waiting", "Huda Salman").id;
    bookings.changed(*bookings.find(11, walkIn));
    waitUntil([&] { return entry(walkIn) != nullptr; });
    EXPECT_EQ(last().total, 30);

    // Reorder replaces entries in place, order kept.
    const QList<qint64> order = ids();
    const auto moved = test::await(store->reorder(made.last(), 1));
    ASSERT_TRUE(moved);
    EXPECT_EQ(ids(), order);
    EXPECT_EQ(entry(made.last())->callOrder, 1);

    // A malformed action answer is "invalid_response"; a refused one the service's failure.
    service.script(QStringLiteral("POST"), QStringLiteral("/11/queue/{id}/call/"), {.status = 200, .body = Json::array()});
    // The data source throws on such a body; the store turns that into a failure value, so its
    // callers need not catch it.
    EXPECT_EQ(test::await(store->call(made.first())).error(), Failure::invalidResponse());
    // The script was used up by the call before, so this one gets the service's real answer.
    EXPECT_EQ(test::await(CallQueueEntryUseCase(store).call(made.first()))->state, QueueEntryState::inProgress);
    // Unwatched, an action returns its entry and leaves the list alone.
    store->disconnect();
    const auto called = test::await(store->assignPatient(made.first(), 7009));
    ASSERT_TRUE(called);
    EXPECT_EQ(called->patientId, 7009);
    // The bookings still exist at the service; after `disconnect` the count is back at 0, and the
    // entry an action returns does not add to it.
    EXPECT_EQ(store->waitingCount(), 0);
}

} // namespace
} // namespace orv
