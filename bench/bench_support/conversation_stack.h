/*
 * Puts a fake conversation service on one thread and builds a client stack for it on the caller's,
 * joined by loopback HTTP and web sockets. The service seeds its data, listens, signs a user in
 * and hands over port, address and tokens through startAndWait(). The client is built from that
 * value, so the service has to be up first. Its saved clinic is kBenchClinic, and conversations
 * meant for it belong under that id. Later changes to the data are posted to the service's thread,
 * where the conversations live.
 */
#pragma once
// The messaging screens' benchmarks: the local test service's conversations
// on a thread of their own, and the client's real REST client and
// conversation repository signed in to its clinic.
#include "bench_support/service_thread.h"
#include "bench_support/spin.h"

#include "features/conversations/data/datasources/conversation_remote_data_source.h"
#include "features/conversations/data/datasources/conversation_web_socket_data_source.h"
#include "features/conversations/data/repositories/conversation_repository_impl.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/network/ws_channel_factory.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "fake_conversations.h"
#include "fake_service.h"
#include "fake_session.h"

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace orv::bench {

inline constexpr qint64 kBenchClinic = 11;

struct ConversationServiceReady {
    quint16 port = 0;
    QUrl baseUrl;
    fake::TokenPair tokens;
};

// The service with the clinic's conversations as `fill` leaves them.
class ConversationServiceThread final : public ServiceThread<ConversationServiceReady> {
public:
    // fill runs once, on the service's thread, while startAndWait() blocks its caller, so it may
    // refer to the caller's locals.
    explicit ConversationServiceThread(std::function<void(fake::FakeConversations&)> fill) : fill_(std::move(fill)) {}
    ~ConversationServiceThread() override { stop(); }

    // Runs fn with the service's conversations on the service's thread.
    void withConversations(std::function<void(fake::FakeConversations&)> fn)
    {
        // Posts fn and returns before it has run, so what fn refers to must live on until then.
        // Only valid between a successful startAndWait() and stop(), while conversations_ points
        // into run().
        onServiceThread([this, fn = std::move(fn)] { fn(*conversations_); });
    }

protected:
    void run() override
    {
        const QString phone = QStringLiteral("+9647701234567");
        // Reverse destruction order matters: conversations go first, then the session, the service
        // and last its timers.
        QtTimerSource timers;
        fake::FakeService service(timers);
        fake::FakeSession session(service);
        session.addUser(phone, Json{{"id", 7}});
        fake::FakeConversations conversations(service, &session);
        fill_(conversations);
        if (!service.listen()) {
            // Fulfils the promise without entering the event loop; otherwise startAndWait() would
            // block forever.
            serve(std::nullopt);
            return;
        }
        // Set before serve(), which releases the waiting caller; a call posted right after that
        // already needs the pointer.
        conversations_ = &conversations;
        serve(ConversationServiceReady{service.port(), service.baseUrl(), session.signIn(phone)});
        conversations_ = nullptr;
    }

private:
    std::function<void(fake::FakeConversations&)> fill_;
    fake::FakeConversations* conversations_ = nullptr;
};

// The client's side, signed in with the service's tokens, the clinic chosen.
class ConversationClient {
public:
    ConversationClient(const ConversationServiceReady& ready, std::shared_ptr<WsChannelFactory> factory)
    {
        tokens_->accessToken = ready.tokens.accessToken;
        tokens_->refreshToken = ready.tokens.refreshToken;
        // A constructor returns nothing, so the result is kept for ok(); the rest is built either
        // way.
        ok_ = preferences_->saveClinic(ClinicSelection{.id = kBenchClinic, .name = QStringLiteral("Clinic")}).has_value();
        api_ = std::make_unique<ApiClient>(*tokens_, status_, *preferences_,
                                           HttpClientOptions{ready.baseUrl, std::chrono::seconds(30),
                                                             std::chrono::seconds(30), std::chrono::seconds(30)},
                                           QtTimerSource::instance(), SystemClock::instance());
        LiveChannelEnvironment env{.timers = &QtTimerSource::instance(),
                                   .clock = &SystemClock::instance(),
                                   .random = &SecureRandom::instance(),
                                   .webSocketHost = QStringLiteral("ws://127.0.0.1:%1").arg(ready.port),
                                   .connectivity = connectivity_.changes(),
                                   .resumed = lifecycle_.changes().map(
                                       [](AppLifecycleState s) { return s == AppLifecycleState::Resumed; })};
        repository_ = std::make_shared<ConversationRepositoryImpl>(
            std::make_shared<ConversationRemoteDataSourceImpl>(api_->http(), SystemClock::instance()),
            std::make_shared<ConversationWebSocketDataSource>(std::move(factory), QtTimerSource::instance(),
                                                              SystemClock::instance()),
            api_->liveChannelAuth(), preferences_, std::move(env));
    }

    bool ok() const { return ok_; }
    const std::shared_ptr<ConversationRepositoryImpl>& repository() const { return repository_; }

private:
    // Members go in reverse order: the repository, then the API client, then the stores and
    // notifiers they were built from.
    std::shared_ptr<MemoryAuthLocalDataSource> tokens_ = std::make_shared<MemoryAuthLocalDataSource>();
    MemoryPreferenceStore store_;
    std::shared_ptr<ClinicPreferencesService> preferences_ = std::make_shared<ClinicPreferencesService>(store_);
    AuthStatusNotifier status_;
    FakeConnectivityMonitor connectivity_;
    FakeAppLifecycle lifecycle_;
    std::unique_ptr<ApiClient> api_;
    std::shared_ptr<ConversationRepositoryImpl> repository_;
    bool ok_ = false;
};

// 95th percentile of a set of timings.
inline double percentile95(std::vector<double> ms)
{
    // Without this, size() - 1 would wrap around and the index below would read an empty vector.
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    // Truncates to an index: 50 timings give 47.5, so index 47, the 48th smallest; 10 give 9.5, so
    // the largest.
    return ms[std::min(ms.size() - 1, std::size_t(double(ms.size()) * 0.95))];
}

} // namespace orv::bench
