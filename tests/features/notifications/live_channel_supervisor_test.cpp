// The live channel supervisor both inboxes keep their channel with, driven
// through the hooks a feature sets: where to connect (or not yet), whether a
// refused token is renewed, and what a refusal of the user ends.
#include "notifications_fixture.h"

#include "core/live/live_channel_supervisor.h"

using namespace orv;
using namespace std::chrono_literals;

namespace {

class LiveChannelSupervisorTest : public test::NotificationsFixture {
protected:
    using Supervisor = LiveChannelSupervisor<NotificationSocketConnection>;

    std::unique_ptr<Supervisor> supervise(Supervisor::Hooks hooks)
    {
        LiveChannelEnvironment env{.timers = &time,
                                   .clock = &time,
                                   .random = &random,
                                   .connectivity = connectivity.changes(),
                                   .resumed = lifecycle.changes().map([](AppLifecycleState s) {
                                       return s == AppLifecycleState::Resumed;
                                   })};
        return std::make_unique<Supervisor>(
            std::make_shared<NotificationWebSocketDataSource>(std::make_shared<WsChannelFactory>(time), time, time),
            api->liveChannelAuth(), env, QStringLiteral("TestWS"), std::move(hooks));
    }

    QUrl channel() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/notifications/").arg(service.port())); }
    int refreshes() const { return service.countOf(QStringLiteral("POST"), QStringLiteral("/auth/refresh/")); }
};

} // namespace

TEST_F(LiveChannelSupervisorTest, NoAddressWaitsAndTheFeatureDecidesRenewalAndRefusal)
{
    bool haveAddress = false;
    bool mayRenew = false;
    int events = 0;
    int refusals = 0;
    auto supervisor = supervise({
        .address = [&]() -> std::optional<QUrl> { return haveAddress ? std::optional(channel()) : std::nullopt; },
        .onEvent = [&](const NotificationSocketEvent&) { ++events; },
        .onForbidden = [&] { ++refusals; },
        .mayRenew = [&] { return mayRenew; },
    });

    supervisor->start();
    ASSERT_TRUE(waitFor([&] { return supervisor->reconnectController().pending(); }));
    EXPECT_EQ(socketsOpened(), 0) << "no address, no socket";
    haveAddress = true;
    time.advance(1300ms);
    ASSERT_TRUE(waitFor([&] { return events == 1; }));
    EXPECT_EQ(socketsOpened(), 1);

    // A refused token the feature will not renew now: only the next attempt.
    const int before = refreshes();
    service.lastSocket()->close(4001);
    ASSERT_TRUE(waitFor([&] { return supervisor->reconnectController().pending(); }));
    roundTrip();
    EXPECT_EQ(refreshes(), before);
    time.advance(1300ms);
    ASSERT_TRUE(waitFor([&] { return events == 2; }));

    // With a refusal hook the refusal of the user stays final.
    service.lastSocket()->close(4003);
    ASSERT_TRUE(waitFor([&] { return refusals == 1; }));
    EXPECT_TRUE(supervisor->reconnectController().terminal());
    time.advance(120s);
    roundTrip();
    EXPECT_EQ(socketsOpened(), 2);
    EXPECT_FALSE(supervisor->hasConnection());

    // A stop lets the connection of a new start go as well.
    supervisor->requestReconnect();
    ASSERT_TRUE(waitFor([&] { return events == 3; }));
    supervisor->stop();
    EXPECT_FALSE(supervisor->hasConnection());
    ASSERT_TRUE(waitFor([&] { return notifications.openSocketCount() == 0; }));
}
