/*
 * Runs the client's conversation stack against a local service for the test classes derived from
 * it. SetUp starts the service, seeds a session and two conversations, then builds the client from
 * the REST layer up to the repository. Service and client share one virtual clock, so a test
 * passes delays by advancing it, while socket traffic needs the real event loop, which waitFor and
 * settle run. TearDown advances the clock and then runs the loop once more before the members are
 * destroyed.
 */
#pragma once
#include "features/conversations/data/datasources/conversation_remote_data_source.h"
#include "features/conversations/data/datasources/conversation_web_socket_data_source.h"
#include "features/conversations/data/repositories/conversation_repository_impl.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/logging/app_log.h"
#include "core/network/ws_channel_factory.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "fake_conversations.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/held_tokens.h"
#include "support/virtual_time.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>

namespace orv::test {

// The local service with a clinic of two conversations (1: free-form with a
// patient name, 2: templates only) and the client's real REST client and
// repository, signed in, the clinic chosen, on virtual time.
class ConversationsFixture : public ::testing::Test {
protected:
    static inline const QString kPhone = QStringLiteral("+9647701234567");
    static constexpr qint64 kClinic = 11;

    void SetUp() override
    {
        // Has to come first: the base URL and the port read further down belong to a service that
        // is already listening.
        ASSERT_TRUE(service.listen());
        session.addUser(kPhone, Json{{"id", 7}});
        const fake::TokenPair pair = session.signIn(kPhone);
        // Puts the pair straight into the store behind tokens, so the client starts signed in
        // without a sign-in request of its own.
        memory->accessToken = pair.accessToken;
        memory->refreshToken = pair.refreshToken;
        ASSERT_TRUE(preferences->saveClinic(ClinicSelection{.id = kClinic, .name = QStringLiteral("Clinic")}));
        conversations.addConversation(kClinic, Json{{"id", 1}, {"patient_name", "Zainab Kareem"},
                                                          {"patient_phone", "+9647701112233"},
                                                          {"chat_state", "freeform"}});
        conversations.addConversation(kClinic, Json{{"id", 2}, {"chat_state", "template_only"}});

        // Built from the bottom up: remote uses api's HTTP client and the repository uses its
        // live-channel auth, so api must exist before both.
        api = std::make_unique<ApiClient>(*tokens, status, *preferences, HttpClientOptions{service.baseUrl()}, time, time);
        remote = std::make_shared<ConversationRemoteDataSourceImpl>(api->http(), time);
        LiveChannelEnvironment env{.timers = &time,
                                   .clock = &time,
                                   .random = &random,
                                   .webSocketHost = QStringLiteral("ws://127.0.0.1:%1").arg(service.port()),
                                   .connectivity = connectivity.changes(),
                                   .resumed = lifecycle.changes().map([](AppLifecycleState s) {
                                       // Reduces the lifecycle to one flag: true for Resumed,
                                       // false for the other states.
                                       return s == AppLifecycleState::Resumed;
                                   })};
        repository = std::make_shared<ConversationRepositoryImpl>(
            remote, std::make_shared<ConversationWebSocketDataSource>(std::make_shared<WsChannelFactory>(time), time, time),
            api->liveChannelAuth(), preferences, env);
    }

    // Requests still on their way (held answers included) finish while the
    // client's clock exists: a request in flight keeps the client alive, and
    // its answer arriving after the fixture would reach freed timers.
    void TearDown() override
    {
        // Advancing comes first, so that held answers fall due; settle then runs the event loop
        // that delivers them.
        time.advance(std::chrono::minutes(5));
        settle();
        // Verbosity is static and would otherwise carry over into the next test.
        AppLog::setVerbose(false);
    }

    // The 5000 ms are real time. A condition that hangs on a virtual timer stays false here until
    // the test calls time.advance.
    static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 5000); }
    // Lets queued deliveries and socket traffic settle.
    static void settle() { QTest::qWait(50); }

    // A round trip through the service: what the client sent before it has arrived.
    void roundTrip()
    {
        QNetworkAccessManager nam;
        auto* reply = nam.get(QNetworkRequest(QUrl(service.baseUrl().toString() + QStringLiteral("/ping/"))));
        EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000));
        reply->deleteLater();
    }

    // Tests compare this count before and after a step: a refresh that reconnects raises it, a
    // change of layout doesn't.
    int socketsOpened() const { return int(service.sockets().size()); }

    // Declared first because the members below take references to it. Members are destroyed in
    // reverse order, so the clock outlives the service, the client and their timers.
    VirtualTime time;
    FakeRandom random;
    fake::FakeService service{time};
    fake::FakeSession session{service, time};
    fake::FakeConversations conversations{service, &session, time};
    std::shared_ptr<MemoryAuthLocalDataSource> memory = std::make_shared<MemoryAuthLocalDataSource>();
    std::shared_ptr<HeldTokens> tokens = std::make_shared<HeldTokens>(memory);
    std::shared_ptr<MemoryPreferenceStore> store = std::make_shared<MemoryPreferenceStore>();
    // Gets the store by reference, without a share in its ownership, so store is declared before
    // it and destroyed after it.
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(*store);
    AuthStatusNotifier status;
    FakeConnectivityMonitor connectivity;
    FakeAppLifecycle lifecycle;
    // Empty until SetUp, since the client needs the address the service listens on.
    std::unique_ptr<ApiClient> api;
    std::shared_ptr<ConversationRemoteDataSourceImpl> remote;
    std::shared_ptr<ConversationRepositoryImpl> repository;
};

} // namespace orv::test
