// The clinic's live queue against the local test service on loopback: the
// time from the snapshot of 300 entries reaching the socket to the store's
// published state, then 1 000 update frames, each sent once the previous one
// was published, timed from the socket to the published state (decode, gate,
// read, apply, publish), and the heap that 300 entries hold. The service runs
// on a thread of its own so its work does not count as the client's.
// Verbose logging stays off.
#include "features/queue/data/datasources/queue_remote_data_source.h"
#include "features/queue/data/datasources/queue_web_socket_data_source.h"
#include "features/queue/data/repositories/queue_repository_impl.h"
#include "bench_support/queue_service_thread.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/network/ws_channel_factory.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/random_source.h"
#include "bench_support/stall_probe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace orv;

// The service is built with this count, and run() fails when the published state or the reread
// snapshot frame holds any other number.
constexpr int kEntries = 300;
constexpr int kFrames = 1000;
constexpr qint64 kClinic = bench::kQueueBenchClinic;
// Upper limit on the event loop in run(). When it fires, too few samples have been collected, and
// the run ends as a failure instead of hanging.
constexpr auto kGiveUpAfter = 60s;
// The aims are only printed beside the figures. Missing one does not change the exit code.
constexpr double kFrameAimMs = 1.0;
constexpr double kSnapshotAimMs = 10.0;
constexpr double kHeapAimMb = 2.0;

void fail(const QString& message)
{
    std::fprintf(stderr, "bench_queue_store: %s\n", qPrintable(message));
}

// Notes when each frame reaches the client's socket, ahead of the channel
// source, and keeps the first (the snapshot) for the heap figure.
class TimingFactory final : public WsChannelFactory {
public:
    // The timer is held by reference, so it has to outlive the factory. It may still be unstarted
    // here, as run() starts it just before the event loop.
    explicit TimingFactory(const QElapsedTimer& wall) : WsChannelFactory(QtTimerSource::instance()), wall_(wall) {}

    std::unique_ptr<WebSocketChannel> open(const QUrl& address, const HttpHeaders& headers) override
    {
        auto channel = WsChannelFactory::open(address, headers);
        // Qt calls slots in the order they were connected, so connecting before the channel is
        // returned puts this stamp ahead of any slot the caller adds. The channel is also the
        // context object, which ends the connection with it, but the lambda uses the factory, so
        // the factory must live as long as the channel.
        QObject::connect(channel.get(), &WebSocketChannel::textFrameReceived, channel.get(),
                         [this](const QString& text) {
                             lastFrameNs = wall_.nsecsElapsed();
                             ++frames;
                             // Later frames leave the text alone, so heapOfEntriesMb() gets the
                             // snapshot and not an update.
                             if (firstFrame.isEmpty()) {
                                 firstFrame = text;
                                 firstFrameCpuMs = bench::threadCpuMs();
                             }
                         });
        return channel;
    }

    // Each frame overwrites this stamp. The latency in run() is right only because the next update
    // is pushed after the previous one was published.
    qint64 lastFrameNs = 0;
    // Frames that reached the socket so far.
    qint64 frames = 0;
    QString firstFrame;
    double firstFrameCpuMs = 0;

private:
    const QElapsedTimer& wall_;
};

// Takes the values by copy so that sorting leaves the caller's order alone, and needs at least one
// value. It picks the nearest rank without interpolating: for 1000 values, 0.5 gives 499.5 + 0.5,
// index 500, and 0.95 gives 949.05 + 0.5, cut down to index 949.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto at = std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5));
    return values[at];
}

std::size_t heapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

// What a list of the snapshot's entries holds on the heap, read as the store
// reads it; the frame itself is freed before the second measure.
double heapOfEntriesMb(const QString& snapshotFrame, qsizetype& count)
{
    // The frame text already exists at this point and is in both measures, so it cancels out. The
    // inner scope destroys the parsed JSON and the event before the second measure, which leaves
    // the list and what its entries own.
    const std::size_t before = heapInUse();
    QList<QueueEntry> entries;
    {
        const Json json = Json::parse(toStd(snapshotFrame));
        const auto event = queueSocketEventFromJson(JsonView(json));
        const auto* snapshot = std::get_if<QueueSnapshotEvent>(&event);
        // The count stays untouched on this path. run() starts it at 0, so it reports a failure
        // and never prints the -1.
        if (!snapshot)
            return -1;
        for (const QueueSocketEntry& e : snapshot->entries)
            entries << e.toEntity(e.arrivedAt, kClinic, std::nullopt, e.requiresVitals.value_or(false));
    }
    const std::size_t after = heapInUse();
    count = entries.size();
    return double(after - before) / (1024.0 * 1024.0);
}

int run()
{
    bench::QueueServiceThread service(kEntries);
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
    // The API client and the repository are both built on this preferences object, so the clinic
    // is chosen before either exists.
    if (!preferences->saveClinic(ClinicSelection{.id = kClinic, .name = QStringLiteral("Clinic")})) {
        fail(QStringLiteral("the clinic could not be chosen"));
        return 1;
    }
    auto status = std::make_shared<AuthStatusNotifier>();
    status->setAuthenticated();
    ApiClient api(*tokens, *status, *preferences, HttpClientOptions{ready->baseUrl, 30s, 30s, 30s}, QtTimerSource::instance(), SystemClock::instance());
    FakeConnectivityMonitor connectivity;
    FakeAppLifecycle lifecycle;
    QElapsedTimer wall;
    auto factory = std::make_shared<TimingFactory>(wall);
    int snapshots = 0;
    // The first hook moves the count past seenSnapshots, which is how the listener below
    // recognises the state that belongs to a snapshot.
    QueueClinicalHooks hooks{[&] { ++snapshots; }, [](qint64) {}};
    const QString socketUrl = ready->socketUrl.toString();
    // The environment holds plain pointers to the connectivity and lifecycle fakes. They are
    // declared before the repository and so are destroyed after it.
    QueueStoreEnvironment env{&QtTimerSource::instance(), &SecureRandom::instance(), &connectivity, &lifecycle,
                              [socketUrl](qint64) { return socketUrl; }};
    QueueRepositoryImpl repository(std::make_shared<QueueRemoteDataSourceImpl>(api.http()), preferences,
                                   std::make_shared<QueueWebSocketDataSource>(factory, QtTimerSource::instance()),
                                   api.liveChannelAuth(), std::move(hooks), std::move(env));

    QEventLoop loop;
    // Negative means that no snapshot has been published yet, and the listener times no update
    // until that changes.
    double snapshotMs = -1;
    double snapshotCpuMs = 0;
    double frameCpuStart = 0;
    double framesCpuMs = 0;
    qsizetype snapshotSize = 0;
    std::vector<double> frameMs;
    // Reserving up front keeps reallocation out of the timed updates.
    frameMs.reserve(kFrames);
    int seenSnapshots = 0;
    // The frames whose published state was timed: a state published for
    // anything else (a payment read after the snapshot) is no frame's.
    qint64 timedFrames = 0;
    // The listener drives the whole run: the snapshot's state pushes update 0, each timed state
    // pushes the next, and the last one quits the loop.
    auto sub = repository.watchQueue().listen(
        [&](const QueueStreamState& state) {
            if (snapshots > seenSnapshots) {
                // The first state after the snapshot frame.
                seenSnapshots = snapshots;
                // Marks the snapshot's frame as used, so a further state without a new frame is
                // not taken for an update.
                timedFrames = factory->frames;
                snapshotMs = double(wall.nsecsElapsed() - factory->lastFrameNs) / 1e6;
                snapshotCpuMs = bench::threadCpuMs() - factory->firstFrameCpuMs;
                snapshotSize = state.entries.size();
                frameCpuStart = bench::threadCpuMs();
                service.pushUpdate(0);
                return;
            }
            // A state counts only when connected and when a frame has arrived since the last timed
            // one. With 5 frames received and timedFrames at 5, it is skipped.
            if (snapshotMs < 0 || state.status != QueueConnectionStatus::connected ||
                factory->frames == timedFrames || int(frameMs.size()) == kFrames)
                return;
            timedFrames = factory->frames;
            frameMs.push_back(double(wall.nsecsElapsed() - factory->lastFrameNs) / 1e6);
            if (int(frameMs.size()) == kFrames) {
                framesCpuMs = bench::threadCpuMs() - frameCpuStart;
                loop.quit();
                return;
            }
            // The sample count doubles as the next index: after the first sample it is 1, and the
            // last update pushed is 999.
            service.pushUpdate(int(frameMs.size()));
        },
        [&](std::exception_ptr) { loop.quit(); });
    QTimer::singleShot(kGiveUpAfter, &loop, &QEventLoop::quit);
    // Has to run before the loop delivers frames, since both ends of each latency are read from
    // this timer.
    wall.start();
    loop.exec();
    repository.disconnect();
    // Gives the disconnect 200 ms of event processing while the service is still running; only
    // then is the service stopped.
    QEventLoop settle;
    QTimer::singleShot(200ms, &settle, &QEventLoop::quit);
    settle.exec();
    service.stop();

    bool ok = true;
    // A failed check does not return, so one run reports on the snapshot, the updates and the heap
    // together.
    if (snapshotSize != kEntries) {
        fail(QStringLiteral("the snapshot held %1 of %2 entries").arg(snapshotSize).arg(kEntries));
        ok = false;
    } else {
        std::printf("bench_queue_store: snapshot of %d entries %.2f ms from socket to published state, %.2f ms of it "
                    "busy (aim <= %.0f ms)\n",
                    kEntries, snapshotMs, snapshotCpuMs, kSnapshotAimMs);
    }
    if (int(frameMs.size()) != kFrames) {
        fail(QStringLiteral("%1 of %2 update frames were published").arg(frameMs.size()).arg(kFrames));
        ok = false;
    } else {
        std::printf("bench_queue_store: %d update frames, from socket to published state median %.3f ms, p95 %.3f ms "
                    "(aim p95 <= %.0f ms); %.3f ms busy per frame on the client\n",
                    kFrames, percentile(frameMs, 0.5), percentile(frameMs, 0.95), kFrameAimMs, framesCpuMs / kFrames);
    }
    qsizetype counted = 0;
    // The heap measures count whatever is allocated between them, so this comes after the
    // repository is disconnected and the service stopped.
    const double heapMb = heapOfEntriesMb(factory->firstFrame, counted);
    if (counted != kEntries) {
        fail(QStringLiteral("the snapshot frame could not be read again"));
        ok = false;
    } else {
        std::printf("bench_queue_store: %d entries hold %.2f MB of heap (aim <= %.0f MB)\n", kEntries, heapMb,
                    kHeapAimMb);
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return run();
}
