// The three live channels against a hostile local service: a flood of
// frames, a snapshot cut mid-frame, a close with every code the client knows
// at each step of connecting, the service killed and restarted during a
// snapshot, and a frame of 8 MB. Each channel ends connected and showing
// the service's state, within the reconnect backoff's bound of virtual time.
#include "features/conversations/conversations_fixture.h"
#include "features/notifications/notifications_fixture.h"
#include "features/queue/queue_service_fixture.h"

#include "core/live/socket_reconnect_controller.h"

#include <QMap>

namespace orv {
namespace {

using namespace std::chrono_literals;
using fake::FakeSocket;

// The longest wait between two attempts: the cap with its full jitter.
constexpr auto kBackoffBound = std::chrono::milliseconds(SocketReconnectController::kCapMs * 13 / 10);
// At this size the last text the client must show is "burst 10000". The loop that sends the burst
// has no wait of its own, so frames can pile up unread before the client gets to them.
constexpr int kBurst = 10'000;
// 8 * 1024 * 1024 is 8388608 characters. Filled with 'x', one byte each in UTF-8, the text alone
// makes 8 MiB and the JSON around it comes on top.
constexpr qsizetype kBigFrame = 8 * 1024 * 1024;

// What a scenario needs of one channel and its side of the service.
class HostileChannel {
public:
    virtual ~HostileChannel() = default;
    // Scenarios use it for what hits the service as a whole: the socket gate, killing it, and
    // listening again on the old port.
    virtual fake::FakeService& far() = 0;
    // The clock the client's reconnect waits run on. It moves when a scenario advances it, so a
    // backoff of many seconds costs little real time.
    virtual test::VirtualTime& clientTime() = 0;
    // Each scenario calls this once, after the gate or the held snapshot it needs is in place,
    // since the first connection may follow at once.
    virtual void startWatching() = 0;
    // The service's open channels of this kind.
    virtual QList<FakeSocket*> peers() = 0;
    // Set to true before watching, it lets the channel open while its snapshot stays out, which
    // gives a scenario time to act between the two.
    virtual void holdSnapshots(bool hold) = 0;
    // The snapshot the service would send now.
    virtual Json snapshot() = 0;
    // Changes the service's state and sends its frame; `text` is what the
    // client must end up showing for it.
    virtual void change(const QString& text) = 0;
    // The client shows what the service holds, through an open connection.
    virtual bool inStep() = 0;
    // 4003 ends the channel for good here; `forbidden` tells it happened.
    virtual bool forbiddenIsFinal() const = 0;
    // Read only where forbiddenIsFinal() is true, so a channel that reconnects after 4003 can
    // return a constant.
    virtual bool forbidden() = 0;
};

// Runs the Qt event loop while it polls, so sockets are served during the wait. The limit is real
// time; the client's clock stands still unless the condition moves it.
bool waitFor(const std::function<bool()>& condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }

// Virtual time moves in small steps, the socket traffic between them is real;
// true once the channel is in step again, before the backoff's bound.
bool recovers(HostileChannel& c, std::chrono::milliseconds bound = kBackoffBound)
{
    // The bound itself gets a round too. With a bound of 1000ms the rounds would be 0, 250, 500,
    // 750 and 1000, five in all, and the clock would have moved 1250ms.
    for (std::chrono::milliseconds waited{0}; waited <= bound; waited += 250ms) {
        // The 60 ms of real time let an attempt started by the last step finish its handshake and
        // receive its snapshot before the clock moves on.
        if (QTest::qWaitFor([&] { return c.inStep(); }, 60))
            return true;
        // Small steps matter: one jump over the whole bound would leave the sockets no real time
        // between one attempt and the next.
        c.clientTime().advance(250ms);
    }
    // A last wait with the clock at rest, for an attempt that the final step has just started.
    return waitFor([&] { return c.inStep(); }, 2000);
}

// The scenarios return void because ASSERT_TRUE leaves the function with a plain return. That
// return ends the scenario, not the process, and TearDown still runs.
void floodOfFrames(HostileChannel& c)
{
    c.startWatching();
    // In step before the burst, so the changes reach an open channel as live frames and are not
    // folded into the first snapshot.
    ASSERT_TRUE(waitFor([&] { return c.inStep(); }));
    for (int i = 1; i <= kBurst; ++i)
        c.change(QStringLiteral("burst %1").arg(i));
    // The end state is what counts: a client that skips "burst 500" but shows "burst 10000"
    // passes. The minute is real time for draining the backlog.
    EXPECT_TRUE(waitFor([&] { return c.inStep(); }, 60000));
    EXPECT_EQ(c.peers().size(), 1);
}

void snapshotCutMidFrame(HostileChannel& c)
{
    // Held before watching starts, or the whole snapshot could arrive on opening and nothing would
    // be left to cut.
    c.holdSnapshots(true);
    c.startWatching();
    ASSERT_TRUE(waitFor([&] { return c.peers().size() == 1; }));
    // Made before the frame below is built, so the cut snapshot already carries this text, and the
    // client must still end up showing it.
    c.change(QStringLiteral("changed while the snapshot was cut"));
    Json frame = c.snapshot();
    // This frame is handed to the socket directly, so its number is taken from that socket's own
    // counter here.
    frame["seq"] = c.peers().first()->nextSeq();
    // Released before the cut, because the connection that follows needs a whole snapshot; still
    // held, the client would reconnect and have nothing to show.
    c.holdSnapshots(false);
    c.peers().first()->cutMidFrame(toQString(frame.dump()));
    EXPECT_TRUE(recovers(c));
}

// Closes the first channel with the code at one step of connecting: as the
// upgrade completes, or once the snapshot is in.
void closeAtEachStep(HostileChannel& c, int code, bool afterSnapshot)
{
    // The fourteen parameter sets of a channel share these lines, so a failure needs the trace to
    // tell them apart, for example "code 4003 on opening".
    SCOPED_TRACE(std::string("code ") + std::to_string(code) + (afterSnapshot ? " after the snapshot" : " on opening"));
    // Kept for two uses: later attempts are passed on to it, and it is put back at the end.
    const auto gate = c.far().socketGate();
    if (!afterSnapshot) {
        // The flag outlives this block inside the gate, so a reference to a local would dangle.
        // The lambda is not mutable either, so a bool captured by value could not be set; the
        // shared one is also common to all copies of the lambda.
        auto refused = std::make_shared<bool>(false);
        c.far().setSocketGate([gate, code, refused](const FakeSocket& s) -> std::optional<int> {
            // The first attempt alone gets the code. From the second on the earlier gate decides,
            // and without one the socket is let in, so the channel has a way to recover.
            if (!*refused) {
                *refused = true;
                return code;
            }
            if (gate)
                return gate(s);
            return std::nullopt;
        });
    }
    c.startWatching();
    if (afterSnapshot) {
        // The close has to hit a channel that has its snapshot, which being in step proves.
        ASSERT_TRUE(waitFor([&] { return c.inStep(); }));
        c.peers().first()->close(code);
    }
    // With 4003 the queue and the conversations must report the withdrawal and stay away. The
    // notifications return false from forbiddenIsFinal(), so they take the other branch and must
    // reconnect as after the other codes.
    if (code == 4003 && c.forbiddenIsFinal()) {
        EXPECT_TRUE(waitFor([&] { return c.forbidden(); }));
        // Taken once the client knows it is forbidden. A further attempt would show as one more
        // socket in the service's list.
        const int opened = int(c.far().sockets().size());
        // One jump is enough here, as no recovery is awaited: a retry scheduled within the bound
        // falls due, and the 50 ms below let it reach the service.
        c.clientTime().advance(kBackoffBound);
        QTest::qWait(50);
        EXPECT_EQ(int(c.far().sockets().size()), opened) << "a withdrawn access is not retried";
    } else {
        EXPECT_TRUE(recovers(c));
    }
    // Reached on each path that replaced the gate: the one early return above lies in the branch
    // that left it alone.
    c.far().setSocketGate(gate);
}

void killedAndRestartedDuringASnapshot(HostileChannel& c)
{
    c.holdSnapshots(true);
    c.startWatching();
    ASSERT_TRUE(waitFor([&] { return c.peers().size() == 1; }));
    // Read before the kill, since the service must come back where the client keeps trying.
    const quint16 port = c.far().port();
    c.far().kill();
    // No connection exists to carry this frame, so the text can reach the client only through the
    // state it gets after reconnecting.
    c.change(QStringLiteral("changed while the service was down"));
    // Retries due within these three seconds meet a closed port, so the client recovers from
    // failed attempts as well as from the lost connection.
    c.clientTime().advance(3s);
    QTest::qWait(50);
    // Released before listening again, so the first connection to succeed can have its snapshot.
    c.holdSnapshots(false);
    ASSERT_TRUE(c.far().listen(port));
    EXPECT_TRUE(recovers(c));
}

void frameOfEightMegabytes(HostileChannel& c)
{
    c.startWatching();
    ASSERT_TRUE(waitFor([&] { return c.inStep(); }));
    c.change(QString(kBigFrame, u'x'));
    // The clock is not advanced here, so a client that dropped the channel over the frame and
    // waited out a backoff would fail this line.
    EXPECT_TRUE(waitFor([&] { return c.inStep(); }, 60000));
    // A small change afterwards shows that the channel still takes frames. Recovery through a
    // reconnect is accepted for this one.
    c.change(QStringLiteral("after the big frame"));
    EXPECT_TRUE(recovers(c));
}

// Codes from 1000 are the WebSocket protocol's own, and 4000 to 4999 are left to applications.
// 4003 is the one closeAtEachStep treats apart.
const int kCloseCodes[] = {1000, 1001, 1008, 1011, 4000, 4001, 4003};

// A text member of the service's own JSON, empty when absent or not text.
QString text(const Json& object, const char* key)
{
    // A null patient_name gives an empty text here, and value_or(QString()) gives the same on the
    // client's side, so the two maps agree.
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? toQString(it->get<std::string>()) : QString();
}

// The queue: the clinic's entries with their notes.
class QueueHostileTest : public test::QueueServiceFixture, public HostileChannel {
protected:
    void SetUp() override
    {
        QueueServiceFixture::SetUp();
        // Pins the jitter, so runs do not differ and the waits fit kBackoffBound, which is
        // reckoned with full jitter.
        random.fallbackDouble = 1.0;
        store = makeStore({});
        // The one entry of the queue; change() and inStep() find it again by this id.
        entry = addEntry("waiting").id;
    }
    void TearDown() override
    {
        // Disconnected while the fixture's service still exists; the short wait then lets the
        // closing sockets finish in the event loop.
        store->disconnect();
        QTest::qWait(20);
    }

    fake::FakeService& far() override { return service; }
    // The method hides the fixture's member of the same name, so the member needs its class name
    // in front.
    test::VirtualTime& clientTime() override { return QueueServiceFixture::clientTime; }
    void startWatching() override
    {
        // Each state replaces the last one whole. A withdrawal arrives as a status here, so the
        // error callback has nothing to record.
        sub = store->watchQueue().listen([this](const QueueStreamState& s) { last = s; },
                                         [](std::exception_ptr) {});
    }
    QList<FakeSocket*> peers() override { return queue.sockets(11); }
    void holdSnapshots(bool hold) override { queue.holdSnapshots(hold); }
    Json snapshot() override { return queue.snapshotFrame(11); }
    void change(const QString& text) override
    {
        // The booking is edited in place and then announced, so the service's state and its frame
        // carry the same text.
        fake::FakeBooking* b = bookings.find(11, entry);
        b->notes = text;
        bookings.changed(*b);
    }
    bool inStep() override
    {
        // The status and the socket count keep a state from before a lost connection from passing
        // as current.
        if (!last || last->status != QueueConnectionStatus::connected || queue.sockets(11).size() != 1)
            return false;
        const fake::FakeBooking* b = bookings.find(11, entry);
        // The size is tested first because first() needs a list that is not empty.
        return last->entries.size() == 1 && last->entries.first().notes == b->notes;
    }
    bool forbiddenIsFinal() const override { return true; }
    bool forbidden() override { return last && last->status == QueueConnectionStatus::forbidden; }

    std::shared_ptr<QueueRepositoryImpl> store;
    qint64 entry = 0;
    std::optional<QueueStreamState> last;
    // Declared last and so destroyed first, before `last`, which its callback writes to.
    Subscription sub;
};

// The inbox: each conversation's patient name.
class ConversationsHostileTest : public test::ConversationsFixture, public HostileChannel {
protected:
    void SetUp() override
    {
        ConversationsFixture::SetUp();
        random.fallbackDouble = 1.0;
    }
    void TearDown() override
    {
        // Watching stops before the fixture's own teardown, while the repository and the service
        // are both still there.
        repository->stopWatchingConversations();
        ConversationsFixture::TearDown();
    }

    fake::FakeService& far() override { return service; }
    test::VirtualTime& clientTime() override { return time; }
    void startWatching() override
    {
        // A snapshot replaces the whole map and an upsert writes one row. Without the clear, a
        // conversation gone from the service would stay in the map and inStep() would not become
        // true.
        sub = repository->watchConversations().listen(
            [this](const ConversationRealtimeEvent& e) {
                if (const auto* s = std::get_if<ConversationsSnapshot>(&e)) {
                    names.clear();
                    for (const Conversation& c : s->conversations)
                        names.insert(c.id, c.patientName.value_or(QString()));
                } else if (const auto* u = std::get_if<ConversationUpserted>(&e)) {
                    names.insert(u->conversation.id, u->conversation.patientName.value_or(QString()));
                }
            },
            [this](std::exception_ptr e) {
                // An exception_ptr shows its type only by being thrown again. Other errors are
                // dropped here, since whether the channel came back is judged by inStep().
                try {
                    std::rethrow_exception(e);
                } catch (const ConversationWebSocketForbidden&) {
                    withdrawn = true;
                } catch (...) {
                }
            });
    }
    QList<FakeSocket*> peers() override { return conversations.sockets(kClinic); }
    void holdSnapshots(bool hold) override { conversations.holdSnapshots(hold); }
    // Built without a "seq"; snapshotCutMidFrame adds it from the socket.
    Json snapshot() override { return Json{{"type", "snapshot"}, {"entries", conversations.inbox(kClinic)}}; }
    void change(const QString& text) override
    {
        // The id is the same for each change, so the maps compared in inStep() keep a single row
        // for it: after "burst 1" and "burst 2" that row reads "burst 2".
        conversations.addConversation(kClinic, Json{{"id", 1}, {"patient_name", toStd(text)},
                                                    {"patient_phone", "+9647701112233"}, {"chat_state", "freeform"}});
        conversations.pushConversationUpdated(kClinic, 1);
    }
    bool inStep() override
    {
        if (!repository->hasConnection() || conversations.openSocketCount() != 1)
            return false;
        // Rebuilt from the service at each poll and keyed by id, so the order of the inbox does
        // not matter, while a missing or surplus conversation does.
        QMap<qint64, QString> expected;
        for (const Json& c : conversations.inbox(kClinic))
            expected.insert(c.at("id").get<qint64>(), text(c, "patient_name"));
        return names == expected;
    }
    bool forbiddenIsFinal() const override { return true; }
    bool forbidden() override { return withdrawn; }

    QMap<qint64, QString> names;
    bool withdrawn = false;
    Subscription sub;
};

// The signed-in user's notifications: each one's title.
class NotificationsHostileTest : public test::NotificationsFixture, public HostileChannel {
protected:
    void SetUp() override
    {
        NotificationsFixture::SetUp();
        random.fallbackDouble = 1.0;
    }
    void TearDown() override
    {
        repository->stopWatching();
        // Timers still pending after the stop come due now, while the objects they may touch are
        // alive, and the real wait lets their events run.
        time.advance(std::chrono::minutes(5));
        QTest::qWait(50);
    }

    fake::FakeService& far() override { return service; }
    test::VirtualTime& clientTime() override { return time; }
    void startWatching() override
    {
        // No error callback is given, as this channel has no final withdrawal to record.
        sub = repository->watchNotifications().listen([this](const NotificationEvent& e) {
            if (const auto* s = std::get_if<NotificationSnapshot>(&e)) {
                titles.clear();
                for (const AppNotification& n : s->notifications)
                    titles.insert(n.id, n.title);
            } else if (const auto* r = std::get_if<NotificationReceived>(&e)) {
                titles.insert(r->notification.id, r->notification.title);
            }
        });
    }
    QList<FakeSocket*> peers() override
    {
        // The service lists the sockets of all paths, closed ones included, so both the path and
        // the open state are checked; otherwise a reconnected channel would count twice.
        QList<FakeSocket*> open;
        for (FakeSocket* s : service.sockets()) {
            if (s->path() == QLatin1String("/ws/notifications/") && s->isOpen())
                open << s;
        }
        return open;
    }
    void holdSnapshots(bool hold) override { notifications.holdSnapshots(hold); }
    Json snapshot() override { return Json{{"type", "snapshot"}, {"entries", notifications.list(user)}}; }
    void change(const QString& text) override
    {
        // The fixed id makes repeated changes rewrite one title in the compared maps.
        notifications.push(user, Json{{"id", 9001}, {"title", toStd(text)}, {"notification_type", "system"}});
    }
    bool inStep() override
    {
        if (!repository->hasConnection() || peers().size() != 1)
            return false;
        QMap<qint64, QString> expected;
        for (const Json& n : notifications.list(user))
            expected.insert(n.at("id").get<qint64>(), text(n, "title"));
        return titles == expected;
    }
    bool forbiddenIsFinal() const override { return false; }
    bool forbidden() override { return false; }

    // Pushes and the expected list must use the same user, the one the client is signed in as.
    const qint64 user = fake::kDemoOneClinicUserId;
    QMap<qint64, QString> titles;
    Subscription sub;
};

// The scenario sees the fixture through its HostileChannel base. Each test gets a new fixture
// object, so nothing carries over from one scenario to the next.
TEST_F(QueueHostileTest, AFloodOfFrames) { floodOfFrames(*this); }
TEST_F(QueueHostileTest, ASnapshotCutMidFrame) { snapshotCutMidFrame(*this); }
TEST_F(QueueHostileTest, TheServiceKilledAndRestartedDuringASnapshot) { killedAndRestartedDuringASnapshot(*this); }
TEST_F(QueueHostileTest, AFrameOfEightMegabytes) { frameOfEightMegabytes(*this); }

TEST_F(ConversationsHostileTest, AFloodOfFrames) { floodOfFrames(*this); }
TEST_F(ConversationsHostileTest, ASnapshotCutMidFrame) { snapshotCutMidFrame(*this); }
TEST_F(ConversationsHostileTest, TheServiceKilledAndRestartedDuringASnapshot) { killedAndRestartedDuringASnapshot(*this); }
TEST_F(ConversationsHostileTest, AFrameOfEightMegabytes) { frameOfEightMegabytes(*this); }

TEST_F(NotificationsHostileTest, AFloodOfFrames) { floodOfFrames(*this); }
TEST_F(NotificationsHostileTest, ASnapshotCutMidFrame) { snapshotCutMidFrame(*this); }
TEST_F(NotificationsHostileTest, TheServiceKilledAndRestartedDuringASnapshot) { killedAndRestartedDuringASnapshot(*this); }
TEST_F(NotificationsHostileTest, AFrameOfEightMegabytes) { frameOfEightMegabytes(*this); }

// Every code at each step, each on a fresh channel.
class QueueCloseCodes : public QueueHostileTest, public ::testing::WithParamInterface<std::tuple<int, bool>> {};
// The parameter is added in a class of its own, so the plain TEST_F scenarios above run once and
// not once per code.
class ConversationsCloseCodes : public ConversationsHostileTest,
                                public ::testing::WithParamInterface<std::tuple<int, bool>> {};
class NotificationsCloseCodes : public NotificationsHostileTest,
                                public ::testing::WithParamInterface<std::tuple<int, bool>> {};

TEST_P(QueueCloseCodes, EndConnectedOrWithdrawn) { closeAtEachStep(*this, std::get<0>(GetParam()), std::get<1>(GetParam())); }
TEST_P(ConversationsCloseCodes, EndConnectedOrWithdrawn)
{
    closeAtEachStep(*this, std::get<0>(GetParam()), std::get<1>(GetParam()));
}
// The name leaves out the withdrawal because 4003 is retried on this channel.
TEST_P(NotificationsCloseCodes, EndConnected) { closeAtEachStep(*this, std::get<0>(GetParam()), std::get<1>(GetParam())); }

// Seven codes times two steps make fourteen tests per channel. The pair (4003, false) closes the
// first attempt as it opens, and (4003, true) closes it after the snapshot.
INSTANTIATE_TEST_SUITE_P(EveryCode, QueueCloseCodes, ::testing::Combine(::testing::ValuesIn(kCloseCodes), ::testing::Bool()));
INSTANTIATE_TEST_SUITE_P(EveryCode, ConversationsCloseCodes,
                         ::testing::Combine(::testing::ValuesIn(kCloseCodes), ::testing::Bool()));
INSTANTIATE_TEST_SUITE_P(EveryCode, NotificationsCloseCodes,
                         ::testing::Combine(::testing::ValuesIn(kCloseCodes), ::testing::Bool()));

} // namespace
} // namespace orv
