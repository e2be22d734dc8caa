/*
 * Drives WebSocketChannel over local sockets against a fake service: opening, text frames, close
 * codes, lost connections and abort. A channel is used in two ways. Awaiting open() gives the
 * outcome as a result, while a channel from the factory is returned at once and reports its
 * outcome through signals. Those signals arrive while the Qt event loop runs, so tests set up
 * their spies and handlers first and then wait with a time limit. Virtual time replaces the clock
 * where a deadline decides the outcome.
 */
#include "core/network/web_socket_channel.h"
#include "core/network/ws_channel_factory.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QCoreApplication>
#include <QTest>


#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;

namespace {

const QString kPhone = QStringLiteral("+9647701234567");

class WebSocketChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        session.addUser(kPhone, Json{{"id", 7}});
        // Collects frames of the fixture's own channel; a test that uses a factory channel has to
        // connect its own handler.
        QObject::connect(&channel, &WebSocketChannel::textFrameReceived,
                         [this](const QString& f) { frames << f; });
    }

    HttpHeaders bearer(const QString& token) const
    {
        return HttpHeaders{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token}};
    }

    FakeService service;
    // Built from service, so it has to be declared after it.
    FakeSession session{service};
    WebSocketChannel channel{QtTimerSource::instance()};
    QStringList frames;
};

} // namespace

TEST_F(WebSocketChannelTest, HeadersReachTheServiceAndAnUnknownTokenEndsWith4001)
{
    QSignalSpy closed(&channel, &WebSocketChannel::closed);
    const auto opened = test::await(channel.open(service.socketUrl(QStringLiteral("/ws/notifications/")),
                                                 bearer(QStringLiteral("not-a-token"))));
    // The handshake succeeds even for an unknown token; the refusal follows as a close code on the
    // open socket.
    ASSERT_TRUE(opened) << opened.error().toStdString();
    // The close may arrive while open() is still being awaited. wait() reacts to new signals
    // alone, so the count is checked first.
    ASSERT_TRUE(closed.count() > 0 || closed.wait(3000));

    EXPECT_EQ(channel.closeCode(), 4001);
    ASSERT_NE(service.lastSocket(), nullptr);
    EXPECT_EQ(service.lastSocket()->path(), QStringLiteral("/ws/notifications/"));
    EXPECT_EQ(service.lastSocket()->headers().value(u"authorization"), QStringLiteral("Bearer not-a-token"));
}

TEST_F(WebSocketChannelTest, DeliversTextFramesInOrderAndReportsTheServicesCloseCode)
{
    QSignalSpy closed(&channel, &WebSocketChannel::closed);
    const auto token = session.signIn(kPhone).accessToken;
    const auto opened = test::await(channel.open(service.socketUrl(QStringLiteral("/ws/11/queue/")), bearer(token)));
    ASSERT_TRUE(opened) << opened.error().toStdString();
    FakeSocket* peer = service.lastSocket();
    ASSERT_NE(peer, nullptr);

    // The service numbers its frames: the snapshot gets 1 and the heartbeat 2, skip(2) uses up 3
    // and 4, and the update gets 5.
    peer->send(Json{{"type", "snapshot"}});
    peer->sendHeartbeat();
    peer->skip(2);
    peer->send(Json{{"type", "entry_updated"}});
    peer->close(4003, QStringLiteral("clinic access withdrawn"));
    ASSERT_TRUE(closed.wait(3000));

    // The channel hands on heartbeats like other frames and lets the gap from 2 to 5 through, so
    // noticing lost frames is left to its user.
    EXPECT_EQ(frames, (QStringList{QStringLiteral(R"({"type":"snapshot","seq":1})"),
                                   QStringLiteral(R"({"type":"heartbeat","seq":2})"),
                                   QStringLiteral(R"({"type":"entry_updated","seq":5})")}));
    EXPECT_EQ(channel.closeCode(), 4003);
    EXPECT_EQ(channel.closeReason(), QStringLiteral("clinic access withdrawn"));
    EXPECT_FALSE(channel.isOpen());
}

TEST_F(WebSocketChannelTest, DroppedConnectionEndsWithoutACloseCode)
{
    QSignalSpy closed(&channel, &WebSocketChannel::closed);
    const auto token = session.signIn(kPhone).accessToken;
    ASSERT_TRUE(test::await(channel.open(service.socketUrl(QStringLiteral("/ws/notifications/")), bearer(token))));
    service.lastSocket()->drop();
    ASSERT_TRUE(closed.wait(3000));
    // nullopt tells a lost connection from one the service ended with a code.
    EXPECT_EQ(channel.closeCode(), std::nullopt);
}

TEST_F(WebSocketChannelTest, OpenFailsForARefusedAddressAndForAClosedPort)
{
    // Listening makes the system pick a free port, and leaving the block closes the server again,
    // so a connection to that port is turned down.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    const QUrl addresses[] = {QUrl(QStringLiteral("ws://svc.example/ws/notifications/")),
                              QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/notifications/").arg(closedPort))};
    for (const auto& address : addresses) {
        WebSocketChannel fresh{QtTimerSource::instance()};
        QSignalSpy closed(&fresh, &WebSocketChannel::closed);
        const auto opened = test::await(fresh.open(address, bearer(QStringLiteral("t"))));
        EXPECT_FALSE(opened) << address.toString().toStdString();
        // A failed open() is reported through its result, without a closed signal. Factory
        // channels, tested below, report the same failures with signals, as their user has no
        // result to look at.
        EXPECT_EQ(closed.count(), 0);
    }
    EXPECT_TRUE(service.requests().isEmpty());
}

namespace {

// code is read while closed is being delivered. It is nullopt both for an end without a code and
// for no end at all, so events has to be checked along with it.
struct Ending {
    QStringList events;
    std::optional<int> code;
};

// Records, in order, what a factory channel reports until its end.
Ending watch(WebSocketChannel& channel)
{
    Ending ending;
    // The handlers must be connected before the event loop runs again, or an early error would be
    // missed. Callers therefore call this straight after the factory returns the channel.
    QObject::connect(&channel, &WebSocketChannel::errorOccurred, [&ending](const QString&) { ending.events << QStringLiteral("error"); });
    QObject::connect(&channel, &WebSocketChannel::closed, [&ending, &channel] {
        ending.events << QStringLiteral("closed");
        ending.code = channel.closeCode();
    });
    QSignalSpy closed(&channel, &WebSocketChannel::closed);
    // The result is not checked here: if the time runs out, "closed" is missing from the events
    // and the caller's comparison fails.
    closed.wait(5000);
    return ending;
}

} // namespace

TEST_F(WebSocketChannelTest, FactorySendsExactlyTheGivenHeadersWithoutASubprotocol)
{
    WsChannelFactory factory{QtTimerSource::instance()};
    const auto token = session.signIn(kPhone).accessToken;
    QSignalSpy opened(&service, &FakeService::socketOpened);
    auto live = factory.open(service.socketUrl(QStringLiteral("/ws/11/conversations/")), bearer(token));
    QStringList received;
    // The factory has returned before the handshake is over, so a handler connected now still gets
    // the first frame.
    QObject::connect(live.get(), &WebSocketChannel::textFrameReceived, [&](const QString& f) { received << f; });
    ASSERT_TRUE(opened.wait(3000));

    const FakeSocket* peer = service.lastSocket();
    EXPECT_EQ(peer->headers().value(u"authorization"), QStringLiteral("Bearer ") + token);
    EXPECT_FALSE(peer->headers().contains(u"sec-websocket-protocol"));
    service.lastSocket()->send(Json{{"type", "snapshot"}});
    // Made after the send but still in time, as the frame is delivered by the event loop inside
    // wait(). The handler connected earlier fills received.
    QSignalSpy frame(live.get(), &WebSocketChannel::textFrameReceived);
    ASSERT_TRUE(frame.wait(3000));
    EXPECT_EQ(received, QStringList{QStringLiteral(R"({"type":"snapshot","seq":1})")});
}

TEST_F(WebSocketChannelTest, FactoryChannelThatCannotOpenEndsWithAnErrorAndNoCloseCode)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    WsChannelFactory factory{QtTimerSource::instance()};
    const QUrl addresses[] = {QUrl(QStringLiteral("ws://svc.example/ws/notifications/")),
                              QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/notifications/").arg(closedPort))};
    for (const auto& address : addresses) {
        auto live = factory.open(address, bearer(QStringLiteral("t")));
        const Ending ending = watch(*live);
        // The order is part of the contract: the error comes first, and closed ends the report
        // exactly once.
        EXPECT_EQ(ending.events, (QStringList{QStringLiteral("error"), QStringLiteral("closed")}))
            << address.toString().toStdString();
        EXPECT_EQ(ending.code, std::nullopt);
    }
}

TEST_F(WebSocketChannelTest, ServicesCloseCodeArrivesWithTheEndOfAFactoryChannel)
{
    WsChannelFactory factory{QtTimerSource::instance()};
    // The gate ends the socket with 4003 whatever token it brings. Such an end is reported as
    // closed with its code and without an error, unlike an address that cannot be opened.
    service.setSocketGate([](const FakeSocket&) { return std::optional<int>(4003); });
    auto live = factory.open(service.socketUrl(QStringLiteral("/ws/11/conversations/")), bearer(QStringLiteral("t")));
    const Ending ending = watch(*live);
    EXPECT_EQ(ending.events, QStringList{QStringLiteral("closed")});
    EXPECT_EQ(ending.code, 4003);
}

TEST_F(WebSocketChannelTest, AbortEndsTheChannelOnTheNextTurnAndTheServiceSeesItGo)
{
    WsChannelFactory factory{QtTimerSource::instance()};
    const auto token = session.signIn(kPhone).accessToken;
    QSignalSpy opened(&service, &FakeService::socketOpened);
    auto live = factory.open(service.socketUrl(QStringLiteral("/ws/notifications/")), bearer(token));
    ASSERT_TRUE(opened.wait(3000));
    QSignalSpy peerClosed(service.lastSocket(), &FakeSocket::closed);
    QSignalSpy ended(live.get(), &WebSocketChannel::closed);
    // The service can see the socket as open before the client has finished its own side of the
    // handshake, so the channel's state is awaited separately.
    while (!live->isOpen())
        ASSERT_TRUE(QTest::qWaitFor([&] { return live->isOpen(); }, 3000));

    live->abort();
    EXPECT_EQ(ended.count(), 0) << "delivered queued, not inside abort()";
    ASSERT_TRUE(ended.wait(3000));
    EXPECT_EQ(live->closeCode(), std::nullopt);
    ASSERT_TRUE(peerClosed.count() > 0 || peerClosed.wait(3000));
    live->abort();
    // Gives a second closed signal, if the repeated abort() had queued one, the chance to arrive
    // before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended.count(), 1) << "one end only";
}

TEST_F(WebSocketChannelTest, CloseToAHalfOpenPeerStillEnds)
{
    // Time moves only when the test advances it, so the grace period for closing passes without a
    // real wait.
    test::VirtualTime time;
    WsChannelFactory factory(time);
    const auto token = session.signIn(kPhone).accessToken;
    QSignalSpy opened(&service, &FakeService::socketOpened);
    auto live = factory.open(service.socketUrl(QStringLiteral("/ws/notifications/")), bearer(token));
    ASSERT_TRUE(opened.wait(3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return live->isOpen(); }, 3000));
    service.lastSocket()->goHalfOpen();
    QSignalSpy ended(live.get(), &WebSocketChannel::closed);

    live->close(1000);
    // The peer does not answer the close, so the channel's own timer has to end it. Advancing by
    // the whole grace period makes that timer due.
    time.advance(WebSocketChannel::kCloseGrace);
    ASSERT_TRUE(ended.count() > 0 || ended.wait(3000));
    // The 1000 passed to close() is the channel's own request and is not reported as a code from
    // the service.
    EXPECT_EQ(live->closeCode(), std::nullopt);
}

TEST_F(WebSocketChannelTest, AChannelGoneDuringItsHandshakeLeavesItsTimerSourceAlone)
{
    // Both objects live on the heap so the test can destroy them in a chosen order while open() is
    // still suspended: first the channel, then the timer source.
    auto time = std::make_unique<test::VirtualTime>();
    auto live = std::make_unique<WebSocketChannel>(*time);
    auto opening = live->open(service.socketUrl(QStringLiteral("/ws/notifications/")), bearer(QStringLiteral("t")));
    // open() runs up to its first wait as soon as it is called, so its deadline is already pending
    // before anything is awaited.
    ASSERT_EQ(time->pendingCount(), 1u) << "the handshake's deadline";

    live.reset();
    // The channel has to withdraw its deadline when destroyed, or the timer source would keep a
    // callback for an object that is gone.
    EXPECT_EQ(time->pendingCount(), 0u);
    // open() resumes only now, after its timer source is gone too.
    time.reset();
    const auto opened = test::await(std::move(opening));
    // The resumed coroutine may use neither the channel nor the timer source; it can still hand
    // back an error to its caller.
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), QStringLiteral("channel destroyed"));
}
