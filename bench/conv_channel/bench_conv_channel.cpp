// A clinic's conversation channel against the local test service on
// loopback: the time from the frame reaching the socket (and from watching)
// to the published snapshot of 500
// conversations with their last messages, then 10 000 small frames from the
// service's socket through the channel source, its gate and the repository
// to published events. The service runs on a thread of its own so its
// encoding and sending do not count as the client's work. Verbose logging
// stays off.
#include "features/conversations/data/datasources/conversation_remote_data_source.h"
#include "features/conversations/data/datasources/conversation_web_socket_data_source.h"
#include "features/conversations/data/repositories/conversation_repository_impl.h"
#include "bench_support/service_thread.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/network/ws_channel_factory.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "bench_support/stall_probe.h"
#include "fake_conversations.h"
#include "fake_service.h"
#include "fake_session.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

using namespace std::chrono_literals;
using namespace orv;

constexpr int kConversations = 500;
constexpr int kFrames = 10'000;
constexpr qint64 kClinic = 11;
// One limit for connecting, the snapshot and all the frames together, so a silent channel cannot
// keep the loop running.
constexpr auto kGiveUpAfter = 60s;
// The two aims are printed beside the results and do not affect the exit code.
constexpr double kSnapshotAimMs = 20.0;
constexpr double kFramesAimPerSecond = 5000.0;
const QString kPhone = QStringLiteral("+9647701234567");

void fail(const QString& message)
{
    std::fprintf(stderr, "bench_conv_channel: %s\n", qPrintable(message));
}

// Notes when the first frame reaches the client's socket, ahead of the
// channel source, so the snapshot can be timed from socket to event.
class TimingFactory final : public WsChannelFactory {
public:
    // Keeps a reference to the timer, which run() starts only after this is built; the timer has
    // to outlive the factory.
    explicit TimingFactory(const QElapsedTimer& wall) : WsChannelFactory(QtTimerSource::instance()), wall_(wall) {}

    std::unique_ptr<WebSocketChannel> open(const QUrl& address, const HttpHeaders& headers) override
    {
        auto channel = WsChannelFactory::open(address, headers);
        // Slots run in the order they were connected, so connecting before the channel is handed
        // out puts this one ahead of the channel source's. The channel is also the context, which
        // drops the connection along with it.
        QObject::connect(channel.get(), &WebSocketChannel::textFrameReceived, channel.get(), [this] {
            // Zero stands for no frame yet. Later frames, and those of a reopened channel, leave
            // the first readings alone.
            if (firstFrameNs_ == 0) {
                firstFrameNs_ = wall_.nsecsElapsed();
                // This clock counts the calling thread only, so it can be subtracted from a
                // reading taken later on the same thread, as the listener in run() does.
                firstFrameCpuMs_ = bench::threadCpuMs();
            }
        });
        return channel;
    }

    qint64 firstFrameNs() const { return firstFrameNs_; }
    double firstFrameCpuMs() const { return firstFrameCpuMs_; }

private:
    const QElapsedTimer& wall_;
    qint64 firstFrameNs_ = 0;
    double firstFrameCpuMs_ = 0;
};

struct ConversationService {
    quint16 port = 0;
    QUrl baseUrl;
    fake::TokenPair tokens;
};

class ServiceThread final : public bench::ServiceThread<ConversationService> {
public:
    using Ready = ConversationService;

    ~ServiceThread() override { stop(); }

    // Sends the frames from the service's own thread.
    void pushStatusFrames(int count)
    {
        // Posted to the service's thread, so the caller gets control back at once and can read
        // frames while others are still being sent. Valid only while the service is serving, when
        // conversations_ is set.
        onServiceThread([this, count] {
            // Message ids run from 1000 to 10 999 for 10 000 frames, so no two frames concern the
            // same message.
            for (int i = 0; i < count; ++i)
                conversations_->push(kClinic, Json{{"type", "message_status"},
                                                   {"conversation_id", 1},
                                                   {"id", 1000 + i},
                                                   {"status", "read"},
                                                   {"error", nullptr}});
        });
    }

protected:
    void run() override
    {
        QtTimerSource timers;
        // Destroyed in reverse: conversations, session, service, timers, each before what it was
        // built on.
        fake::FakeService service(timers);
        fake::FakeSession session(service);
        session.addUser(kPhone, Json{{"id", 7}});
        fake::FakeConversations conversations(service, &session);
        const QString stamp = QStringLiteral("2026-01-02T10:00:00Z");
        // Ids 1 to 500 each get one message, which gives every conversation a last message for the
        // snapshot; unread counts cycle 1, 2, 3, 0.
        for (int i = 1; i <= kConversations; ++i) {
            conversations.addConversation(kClinic, Json{{"id", i},
                                                        {"patient_id", 5000 + i},
                                                        {"patient_name", toStd(QStringLiteral("Patient %1").arg(i))},
                                                        {"patient_phone", "+9647700000000"},
                                                        {"last_inbound_at", toStd(stamp)},
                                                        {"two_way_channel", "clinic_number"},
                                                        {"chat_state", "freeform"},
                                                        {"unread_count", i % 4},
                                                        {"created_at", toStd(stamp)}});
            conversations.addMessage(kClinic, Json{{"conversation_id", i},
                                                   {"direction", "inbound"},
                                                   {"body", "Is the clinic open on Friday?"},
                                                   {"channel", "whatsapp"},
                                                   {"message_type", "freeform"},
                                                   {"status", "delivered"},
                                                   {"created_at", toStd(stamp)}});
        }
        if (!service.listen()) {
            serve(std::nullopt);
            return;
        }
        // serve() wakes the benchmark's thread, so the pointer has to be set by then.
        conversations_ = &conversations;
        serve(Ready{service.port(), service.baseUrl(), session.signIn(kPhone)});
        conversations_ = nullptr;
    }

private:
    fake::FakeConversations* conversations_ = nullptr;
};

// Separate from main() so that everything built here is destroyed while the application object
// still exists.
int run()
{
    // Declared first, so it outlives the client objects that talk to it.
    ServiceThread service;
    const auto ready = service.startAndWait();
    if (!ready) {
        fail(QStringLiteral("the local test service could not listen"));
        return 1;
    }

    auto tokens = std::make_shared<MemoryAuthLocalDataSource>();
    tokens->accessToken = ready->tokens.accessToken;
    tokens->refreshToken = ready->tokens.refreshToken;
    MemoryPreferenceStore store;
    auto preferences = std::make_shared<ClinicPreferencesService>(store);
    if (!preferences->saveClinic(ClinicSelection{.id = kClinic, .name = QStringLiteral("Clinic")})) {
        fail(QStringLiteral("the clinic could not be chosen"));
        return 1;
    }
    AuthStatusNotifier status;
    ApiClient api(*tokens, status, *preferences, HttpClientOptions{ready->baseUrl, 30s, 30s, 30s}, QtTimerSource::instance(), SystemClock::instance());
    // Nothing here drives these two fakes, so the run simulates no lost connection and no return
    // to the foreground.
    FakeConnectivityMonitor connectivity;
    FakeAppLifecycle lifecycle;
    LiveChannelEnvironment env{.timers = &QtTimerSource::instance(),
                               .clock = &SystemClock::instance(),
                               .random = &SecureRandom::instance(),
                               .webSocketHost = QStringLiteral("ws://127.0.0.1:%1").arg(ready->port),
                               .connectivity = connectivity.changes(),
                               .resumed = lifecycle.changes().map(
                                   [](AppLifecycleState s) { return s == AppLifecycleState::Resumed; })};
    QElapsedTimer wall;
    auto factory = std::make_shared<TimingFactory>(wall);
    ConversationRepositoryImpl repository(
        std::make_shared<ConversationRemoteDataSourceImpl>(api.http(), SystemClock::instance()),
        std::make_shared<ConversationWebSocketDataSource>(factory, QtTimerSource::instance(),
                                                          SystemClock::instance()),
        api.liveChannelAuth(), preferences, std::move(env));

    // Ends on the last frame, on a stream error or at the time limit; the totals checked
    // afterwards tell whether the run was complete.
    QEventLoop loop;
    qint64 snapshotNs = 0;
    double snapshotCpuMs = 0;
    qint64 framesStartNs = 0;
    qint64 framesEndNs = 0;
    qsizetype snapshotSize = 0;
    int frames = 0;
    auto sub = repository.watchConversations().listen(
        [&](const ConversationRealtimeEvent& event) {
            if (const auto* snapshot = std::get_if<ConversationsSnapshot>(&event)) {
                snapshotNs = wall.nsecsElapsed();
                // CPU time this thread used since the first frame: with 12 ms between frame and
                // event and 9 ms here, it spent 3 ms not running.
                snapshotCpuMs = bench::threadCpuMs() - factory->firstFrameCpuMs();
                snapshotSize = snapshot->conversations.size();
                // Read before the push, so the rate includes posting the work and the service's
                // own sending.
                framesStartNs = wall.nsecsElapsed();
                service.pushStatusFrames(kFrames);
            } else if (std::holds_alternative<ConversationMessageStatusUpdated>(event) && ++frames == kFrames) {
                // Reached once, at update 10 000: the && counts an event only when it is a status
                // update.
                framesEndNs = wall.nsecsElapsed();
                loop.quit();
            }
        },
        [&](std::exception_ptr) { loop.quit(); });
    QTimer::singleShot(kGiveUpAfter, &loop, &QEventLoop::quit);
    // Started just before the loop that delivers socket data, so times from watching count from
    // here.
    wall.start();
    loop.exec();
    repository.stopWatchingConversations();
    // Let the close reach the service before it stops.
    QEventLoop settle;
    QTimer::singleShot(200ms, &settle, &QEventLoop::quit);
    settle.exec();
    // Joins the service's thread before the results are read; the destructor's second stop() then
    // finds it finished.
    service.stop();

    bool ok = true;
    // The size stays 0 if no snapshot came, so a timeout is reported as 0 of 500.
    if (snapshotSize != kConversations) {
        fail(QStringLiteral("the snapshot held %1 of %2 conversations").arg(snapshotSize).arg(kConversations));
        ok = false;
    } else {
        // A first frame at 40 ms and an event at 52 ms print as 12.0 ms from the socket and 52.0
        // ms from watching.
        std::printf("bench_conv_channel: snapshot of %d conversations %.1f ms from socket to event, %.1f ms of it "
                    "busy (aim <= %.0f ms); %.1f ms from watching, connect included\n",
                    kConversations, double(snapshotNs - factory->firstFrameNs()) / 1e6, snapshotCpuMs, kSnapshotAimMs,
                    double(snapshotNs) / 1e6);
    }
    if (frames != kFrames) {
        fail(QStringLiteral("%1 of %2 frames arrived").arg(frames).arg(kFrames));
        ok = false;
    } else {
        // Covers the span from the snapshot to the last update: 10 000 frames in 2 s is 5000 per
        // second, which just meets the aim.
        const double seconds = double(framesEndNs - framesStartNs) / 1e9;
        std::printf("bench_conv_channel: %d small frames in %.3f s = %.0f frames/s (aim >= %.0f)\n", kFrames, seconds,
                    kFrames / seconds, kFramesAimPerSecond);
    }
    // At this point only missing data gives exit code 1; slow figures still return 0.
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return run();
}
