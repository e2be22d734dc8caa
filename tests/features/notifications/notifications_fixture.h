/*
 * Starts a local fake service on virtual time and builds the client's real REST data source and
 * repository against it, so tests exercise the actual request and socket code. SetUp listens
 * first, because the base URL and port go into everything built later, then seeds accounts and
 * notifications, signs in and wires the client. The service, the client and the live channel share
 * one virtual clock. Tests then act through the repository and judge the outcome by what the
 * service counted.
 */
#pragma once
#include "features/notifications/data/datasources/notification_remote_data_source.h"
#include "features/notifications/data/datasources/notification_web_socket_data_source.h"
#include "features/notifications/data/repositories/notification_repository_impl.h"

#include "core/auth/api_client.h"
#include "core/network/ws_channel_factory.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "demo_accounts.h"
#include "fake_notifications.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/held_tokens.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>

namespace orv::test {

// The local service with the demo users, their notifications and the
// client's real REST client and repository, signed in as the one-clinic
// doctor, on virtual time.
class NotificationsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.listen());
        fake::addDemoAccounts(session);
        fake::addDemoNotifications(notifications, time);
        signInAs(fake::kDemoOneClinicPhone);
        api = std::make_unique<ApiClient>(*tokens, status, *preferences, HttpClientOptions{service.baseUrl()}, time, time);
        remote = std::make_shared<NotificationRemoteDataSourceImpl>(api->http(), time);
        // Connectivity and lifecycle come from the fakes below, so a test can drive the live
        // channel's surroundings without a real platform.
        LiveChannelEnvironment env{.timers = &time,
                                   .clock = &time,
                                   .random = &random,
                                   .webSocketHost = QStringLiteral("ws://127.0.0.1:%1").arg(service.port()),
                                   .connectivity = connectivity.changes(),
                                   .resumed = lifecycle.changes().map([](AppLifecycleState s) {
                                       // Reduces the lifecycle states to one flag: true for
                                       // Resumed, false for the others.
                                       return s == AppLifecycleState::Resumed;
                                   })};
        repository = std::make_shared<NotificationRepositoryImpl>(
            remote, std::make_shared<NotificationWebSocketDataSource>(std::make_shared<WsChannelFactory>(time), time, time),
            api->liveChannelAuth(), env);
    }

    void signInAs(const char* phone)
    {
        // Overwrites the pair in the store that the tokens member wraps, so it can be written
        // before the client exists, as SetUp does.
        const fake::TokenPair pair = session.signIn(QString::fromLatin1(phone));
        memory->accessToken = pair.accessToken;
        memory->refreshToken = pair.refreshToken;
    }

    // Keeps the event loop running while it polls, for at most 5 real seconds; the virtual clock
    // plays no part in this limit.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }

    // A round trip through the service: what the client sent before it has arrived.
    void roundTrip()
    {
        // A separate manager keeps this request outside the client under test. Waiting for the
        // reply also runs the event loop that the in-process service needs to answer.
        QNetworkAccessManager nam;
        auto* reply = nam.get(QNetworkRequest(QUrl(service.baseUrl().toString() + QStringLiteral("/ping/"))));
        EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000));
        reply->deleteLater();
    }

    int listRequests() const { return service.countOf(QStringLiteral("GET"), QStringLiteral("/notifications/")); }
    int socketsOpened() const
    {
        // Counts only the sockets on the notifications path, whatever else the service has
        // accepted.
        int n = 0;
        for (auto* s : service.sockets())
            n += s->path() == QLatin1String("/ws/notifications/");
        return n;
    }

    // Members are built from top to bottom and destroyed in reverse. The clock comes first because
    // the members after it are built on it, and the repository comes last so that it goes before
    // the things it uses.
    VirtualTime time;
    FakeRandom random;
    fake::FakeService service{time};
    fake::FakeSession session{service, time};
    fake::FakeNotifications notifications{service, session, time};
    std::shared_ptr<MemoryAuthLocalDataSource> memory = std::make_shared<MemoryAuthLocalDataSource>();
    std::shared_ptr<HeldTokens> tokens = std::make_shared<HeldTokens>(memory);
    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(*store);
    AuthStatusNotifier status;
    FakeConnectivityMonitor connectivity;
    FakeAppLifecycle lifecycle;
    std::unique_ptr<ApiClient> api;
    std::shared_ptr<NotificationRemoteDataSourceImpl> remote;
    std::shared_ptr<NotificationRepositoryImpl> repository;
};

} // namespace orv::test
