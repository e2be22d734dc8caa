/*
 * Tests reconnecting and frame checking on virtual time, so waits of a minute or more pass at once
 * and at exact moments. SocketReconnectController decides when to connect, driven by its backoff
 * timer, by network and resume events and by direct requests. WsFrameGate passes or refuses frames
 * by their sequence numbers and reports a desync through a callback, also when frames stop coming.
 * decodeLiveFrame turns raw text into a JSON object or an error. The parts are tested apart, with
 * callbacks that count calls in place of a real socket.
 */
#include "core/live/live_socket_connection.h"
#include "core/live/socket_reconnect_controller.h"
#include "core/live/ws_frame_gate.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace std::chrono_literals;

namespace {

// The controller is given pointers to vt and random, and its callbacks capture this. It is
// declared last so that it is destroyed first, and a Rig must stay where it was built.
struct Rig {
    test::VirtualTime vt;
    test::FakeRandom random;
    StreamController<bool> connectivity;
    StreamController<bool> resumed;
    std::vector<qint64> connects; // virtual time of each connect
    int disconnects = 0;
    std::unique_ptr<SocketReconnectController> controller;

    Rig()
    {
        // Zero removes the jitter, so each wait equals the plain backoff.
        random.fallbackDouble = 0.0;
        controller = std::make_unique<SocketReconnectController>(
            [this]() -> QCoro::Task<> {
                connects.push_back(vt.monotonicMs());
                co_return;
            },
            [this]() -> QCoro::Task<> {
                ++disconnects;
                co_return;
            },
            SocketReconnectController::Environment{&vt, &random, connectivity.stream(), resumed.stream()});
    }

    // Fails every connect until told otherwise, returning the waits.
    std::vector<qint64> failRepeatedly(int times)
    {
        std::vector<qint64> waits;
        for (int i = 0; i < times; ++i) {
            const auto before = connects.size();
            const auto t0 = vt.monotonicMs();
            controller->scheduleReconnect();
            // Longer than the longest possible wait of 38999 ms, so one step always fires the
            // timer. The wait is taken from the time recorded in the callback, not from the clock
            // after the step.
            vt.advance(60s);
            EXPECT_EQ(connects.size(), before + 1);
            waits.push_back(connects.back() - t0);
        }
        return waits;
    }
};

} // namespace

TEST(SocketReconnect, BackoffDoublesToTheCapAndAHealthyFrameResetsIt)
{
    Rig r;
    r.controller->start();
    ASSERT_EQ(r.connects.size(), 1u);
    // The wait doubles from 1 s; after 16 s the next would be 32 s and is held at 30 s. Each of
    // these connects returned normally, so a finished connect does not reset the backoff; only a
    // healthy frame does.
    EXPECT_EQ(r.failRepeatedly(7), (std::vector<qint64>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
    r.controller->onHealthyFrame();
    EXPECT_EQ(r.failRepeatedly(1), (std::vector<qint64>{1000}));
}

TEST(SocketReconnect, JitterStaysBelowThirtyPercentOfTheBackoff)
{
    Rig r;
    r.random.fallbackDouble = 0.999999;
    r.controller->start();
    // bound 300 -> at most 299; at the cap bound 9000 -> at most 8999
    auto waits = r.failRepeatedly(6);
    // Six waits run 1, 2, 4, 8, 16 and 30 s before jitter. With the largest jitter the first is
    // 1000 + 299 and the last 30000 + 8999.
    EXPECT_EQ(waits.front(), 1299);
    EXPECT_EQ(waits.back(), 38999);
}

TEST(SocketReconnect, OnlyOneTimerIsArmedAtATime)
{
    Rig r;
    r.controller->start();
    r.controller->scheduleReconnect();
    r.controller->scheduleReconnect();
    EXPECT_EQ(r.vt.pendingCount(), 1u);
    r.vt.advance(10s);
    // One connect from start and one from the timer. Ten seconds would have been enough for a
    // second timer to show up as a third connect.
    EXPECT_EQ(r.connects.size(), 2u);
}

TEST(SocketReconnect, NetworkReturnAndResumeReconnectUnlessTerminal)
{
    Rig r;
    r.controller->start();
    r.connectivity.add(true); // already counted online: nothing
    EXPECT_EQ(r.connects.size(), 1u);
    // Only the change from offline to online reconnects, and it disconnects the old channel first.
    r.connectivity.add(false);
    r.connectivity.add(true);
    EXPECT_EQ(r.connects.size(), 2u);
    EXPECT_EQ(r.disconnects, 1);
    r.resumed.add(true);
    EXPECT_EQ(r.connects.size(), 3u);
    r.resumed.add(false); // going to the background is no reason to reconnect
    EXPECT_EQ(r.connects.size(), 3u);

    // Once terminal, neither the timer nor network nor resume events connect. Only an explicit
    // requestReconnect does, and it clears the terminal state.
    r.controller->markTerminal();
    r.controller->scheduleReconnect();
    r.connectivity.add(false);
    r.connectivity.add(true);
    r.resumed.add(true);
    r.vt.advance(60s);
    EXPECT_EQ(r.connects.size(), 3u);

    r.controller->requestReconnect();
    EXPECT_EQ(r.connects.size(), 4u);
    EXPECT_FALSE(r.controller->terminal());
}

TEST(SocketReconnect, ResetCancelsAnArmedTimerAndStopCancelsEverything)
{
    Rig r;
    r.controller->start();
    r.controller->scheduleReconnect();
    r.resumed.add(true); // reconnect now, the armed one is dropped
    // Long enough for the dropped timer to have fired, which would have made a third connect.
    r.vt.advance(60s);
    EXPECT_EQ(r.connects.size(), 2u);

    r.controller->scheduleReconnect();
    r.controller->stop();
    r.resumed.add(true);
    r.vt.advance(60s);
    EXPECT_EQ(r.connects.size(), 2u);
    // A stopped controller leaves no timer behind and ignores resume events.
    EXPECT_EQ(r.vt.pendingCount(), 0u);
}

// A connect that takes longer than the backoff: nothing that arrives while
// it runs starts a second one beside it.
TEST(SocketReconnect, ConnectsNeverOverlap)
{
    test::VirtualTime vt;
    test::FakeRandom random;
    random.fallbackDouble = 0.0;
    StreamController<bool> connectivity;
    StreamController<bool> resumed;
    int started = 0;
    int running = 0;
    int mostAtOnce = 0;
    int disconnects = 0;
    SocketReconnectController controller(
        [&]() -> QCoro::Task<> {
            ++started;
            // Keeps the highest number of connects running together, which must stay at 1 while
            // the controller is not stopped.
            mostAtOnce = std::max(mostAtOnce, ++running);
            co_await vt.sleep(5s);
            --running;
        },
        [&]() -> QCoro::Task<> {
            ++disconnects;
            co_return;
        },
        SocketReconnectController::Environment{&vt, &random, connectivity.stream(), resumed.stream()});

    controller.start();
    EXPECT_TRUE(controller.connecting());
    controller.scheduleReconnect(); // e.g. the old channel's end, due after 1 s
    // At 2 s the timer due at 1 s has already fired into the running connect. The events that
    // follow arrive during it too, and the next step to 5 s lets it end.
    vt.advance(2s);
    connectivity.add(false);
    connectivity.add(true);
    resumed.add(true);
    controller.requestReconnect();
    vt.advance(3s);
    // What arrived during the connect is dropped, not saved up: no second connect, no disconnect
    // and no timer left.
    EXPECT_EQ(started, 1);
    EXPECT_EQ(disconnects, 0);
    EXPECT_FALSE(controller.connecting());
    EXPECT_FALSE(controller.pending());

    // Once it has ended, a resume resets and connects again, still one at a time.
    resumed.add(true);
    // The first resume disconnects and starts connect number two; this one finds it running and
    // does nothing.
    resumed.add(true);
    vt.advance(5s);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(disconnects, 1);
    EXPECT_EQ(mostAtOnce, 1);

    // A stop ends the run: the next start connects even if an old connect
    // is still finishing.
    resumed.add(true);
    // The resume above began connect number three, which is still sleeping when start begins
    // number four. Here two do run side by side, so mostAtOnce is not checked again.
    controller.stop();
    controller.start();
    EXPECT_EQ(started, 4);
    // Lets both sleeping connects finish while the local variables they captured still exist.
    vt.advance(5s);
}

namespace {
struct GateRig {
    test::VirtualTime vt;
    int desyncs = 0;
    std::vector<QString> lines;
    // The log hub is shared by the whole process, so records are filtered by the logger name given
    // to the gate below.
    Subscription sub = LogHub::instance().records().listen([this](const LogRecord& rec) {
        if (rec.loggerName == QStringLiteral("WS"))
            lines.push_back(rec.message);
    });
    WsFrameGate gate{[this] { ++desyncs; }, Logger(QStringLiteral("WS")), vt};
};
Json frame(std::string_view text) { return Json::parse(text); }
} // namespace

TEST(WsFrameGate, SequenceGapTripsOnceAndRefusesLaterFrames)
{
    GateRig g;
    // The first frame sets the starting point, so counting may begin at any number.
    EXPECT_TRUE(g.gate.accept(frame(R"({"seq": 1000, "type": "queue"})")));
    EXPECT_TRUE(g.gate.accept(frame(R"({"seq": 1001})")));
    EXPECT_FALSE(g.gate.accept(frame(R"({"seq": 1003})")));
    // 1002 was the number expected before the gap, but a tripped gate stays closed and reports no
    // second desync.
    EXPECT_FALSE(g.gate.accept(frame(R"({"seq": 1002})")));
    EXPECT_EQ(g.desyncs, 1);
    ASSERT_EQ(g.lines.size(), 1u);
    EXPECT_EQ(g.lines[0], QStringLiteral("desync → reconnect (seq gap: expected 1002, got 1003)"));
}

TEST(WsFrameGate, NothingFollowsTheLargestSequenceNumber)
{
    GateRig g;
    // This is 2^63 - 1, the largest signed 64-bit value. Its successor cannot be represented, so
    // the gate expects none and trips on whatever comes next, here a repeat.
    EXPECT_TRUE(g.gate.accept(frame(R"({"seq": 9223372036854775807})")));
    EXPECT_FALSE(g.gate.accept(frame(R"({"seq": 9223372036854775807})")));
    EXPECT_EQ(g.desyncs, 1);
    ASSERT_EQ(g.lines.size(), 1u);
    EXPECT_EQ(g.lines[0], QStringLiteral("desync → reconnect (seq gap: expected none, got 9223372036854775807)"));
}

TEST(LiveFrames, OnlyJsonObjectsWithinTheNestingLimitAreFrames)
{
    // An empty problem means the text decodes. The last row is well-formed JSON with 100,000
    // nested arrays; it is refused for its depth, with the same message as cut-off text.
    const struct {
        QString text;
        QString problem;
    } cases[] = {
        {QStringLiteral(R"({"seq": 1, "type": "snapshot"})"), QString()},
        {QStringLiteral(R"([1, 2])"), QStringLiteral("frame is not a JSON object: array")},
        {QStringLiteral(R"({"seq": 1)"), QStringLiteral("frame is not JSON")},
        {QStringLiteral(R"({"seq": 1, "x": )") + QString(100'000, u'[') + QString(100'000, u']') + u'}',
         QStringLiteral("frame is not JSON")},
    };
    for (const auto& c : cases) {
        const auto frame = decodeLiveFrame(c.text);
        EXPECT_EQ(frame ? QString() : frame.error(), c.problem) << c.text.left(40).toStdString();
    }
}

TEST(WsFrameGate, HeartbeatsAdvanceButAreNotDelivered)
{
    GateRig g;
    EXPECT_TRUE(g.gate.accept(frame(R"({"seq": 4})")));
    // False here means only that there is nothing to deliver. The heartbeat still moves the
    // sequence on to 5; otherwise the following 6 would be taken for a gap after 4.
    EXPECT_FALSE(g.gate.accept(frame(R"({"seq": 5, "type": "heartbeat"})")));
    EXPECT_TRUE(g.gate.accept(frame(R"({"seq": 6})")));
    EXPECT_EQ(g.desyncs, 0);
}

TEST(WsFrameGate, NonIntegerSequenceTrips)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type": "x"})", "missing/non-int seq: null"},
        {R"({"seq": null})", "missing/non-int seq: null"},
        {R"({"seq": "7"})", "missing/non-int seq: 7"},
        {R"({"seq": 7.5})", "missing/non-int seq: 7.5"},
    };
    for (const auto& [text, reason] : cases) {
        // A fresh rig for each case, since a gate trips only once.
        GateRig g;
        EXPECT_FALSE(g.gate.accept(frame(text)));
        ASSERT_EQ(g.lines.size(), 1u) << text;
        EXPECT_EQ(g.lines[0], QStringLiteral("desync → reconnect (") + QString::fromUtf8(reason) + QLatin1Char(')'));
    }
}

TEST(WsFrameGate, SilenceTripsAfterTheWindowAndEveryFrameRearms)
{
    GateRig g;
    // The frame at 80 s moves the deadline to 170 s, 90 s after it. Nothing has happened at 169 s,
    // and the gate trips at exactly 170 s.
    g.vt.advance(80s);
    EXPECT_TRUE(g.gate.accept(frame(R"({"seq": 1})")));
    g.vt.advance(89s);
    EXPECT_EQ(g.desyncs, 0);
    g.vt.advance(1s);
    EXPECT_EQ(g.desyncs, 1);
    EXPECT_EQ(g.lines.back(), QStringLiteral("desync → reconnect (no frame within 0:01:30.000000)"));
    // Silence closes the gate as a gap does, even though 2 is the right next number.
    EXPECT_FALSE(g.gate.accept(frame(R"({"seq": 2})")));

    GateRig disposed;
    // After dispose, silence no longer counts, however long it lasts.
    disposed.gate.dispose();
    disposed.vt.advance(10min);
    EXPECT_EQ(disposed.desyncs, 0);
}
