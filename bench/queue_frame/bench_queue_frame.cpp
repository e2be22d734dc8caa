// The Queue tab with 300 entries of the local test service's day, then 300
// update frames one after another, each renaming a waiting entry brought
// into view just before: the time
// from the frame reaching the client's socket to its card repainted, and the
// part of it spent applying the new state to the page and repainting. Then
// the resident memory with the 300 entries shown, beside the bare-window
// probe of bench/startup started in the same run. Without QT_QPA_PLATFORM it
// runs itself offscreen and under Xvfb (when xvfb-run is installed).
#include "features/queue/data/datasources/queue_remote_data_source.h"
#include "features/queue/data/datasources/queue_web_socket_data_source.h"
#include "features/queue/data/repositories/queue_repository_impl.h"
#include "features/queue/presentation/state/queue_v2_bloc.h"
#include "features/queue/presentation/pages/queue_page_body_v2.h"
#include "features/queue/presentation/pages/queue_windows_page_v2.h"
#include "features/queue/queue_bloc_doubles.h"

#include "bench_support/conversation_stack.h"
#include "bench_support/figures.h"
#include "bench_support/queue_service_thread.h"
#include "bench_support/resident.h"

#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/network/ws_channel_factory.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/time/random_source.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace orv;
using bench::residentMb;

// Drives the real client stack, from socket to widgets, against a service in the same process. A
// rename pushed by run reaches the channel, where TimingFactory notes the time; the bloc's state
// change then notes a second time, and a later handler in run repaints the card and records both
// spans. These times come from one clock, and only one rename is out at a time, which ties them to
// the same frame. main either starts the program again for each platform or measures in this
// process.
constexpr int kEntries = 300;
constexpr int kFrames = 300;
constexpr double kAimMs = 4;
constexpr double kResidentAimMb = 80;
// Only bounds on a failure: generous, so the bench also runs under a profiler.
constexpr auto kPatience = 300s;

// Only prints; the caller has to return the failing code itself.
void fail(const char* message) { std::fprintf(stderr, "bench_queue_frame: %s\n", message); }

// Notes when a frame reaches the client's socket, ahead of its handling.
class TimingFactory final : public WsChannelFactory {
public:
    // The clock is kept by reference, so it must outlive the factory. It has to be the same clock
    // run reads, since their times are subtracted from each other.
    explicit TimingFactory(const QElapsedTimer& wall) : WsChannelFactory(QtTimerSource::instance()), wall_(wall) {}

    // The slot is connected before the channel is handed back. Qt calls slots in the order they
    // were connected, so the time is noted before the caller's own slots handle the frame.
    std::unique_ptr<WebSocketChannel> open(const QUrl& address, const HttpHeaders& headers) override
    {
        auto channel = WsChannelFactory::open(address, headers);
        QObject::connect(channel.get(), &WebSocketChannel::textFrameReceived, channel.get(),
                         [this] { lastFrameNs = wall_.nsecsElapsed(); });
        return channel;
    }

    // Overwritten by each text frame, whatever it holds; run reads it once the card shows the
    // expected name.
    qint64 lastFrameNs = 0;

private:
    const QElapsedTimer& wall_;
};

// The bare window's resident memory at its first frame, on this platform.
double bareWindowMb()
{
    // The path is relative to this program's own folder, so the bench has to run from its build
    // tree.
    const QString probe = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../startup/startup_probe_bare"));
    QProcess process;
    process.start(probe, {});
    // Also false when the probe could not be started. The -1 is then printed as the bare window's
    // figure and does not fail the run.
    if (!process.waitForFinished(20000))
        return -1;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The third field is divided by 1024 to give MB: 61440 becomes 60.
        if (fields.size() >= 3 && fields[0] == "first-frame")
            return fields[2].toDouble() / 1024.0;
    }
    return -1;
}

// Null when the entry has no card at the moment. Cards come and go with the view, so callers look
// the card up again each time and do not keep the pointer.
QueueCardV2* cardOf(const QueueWindowsPageV2& page, qint64 id)
{
    for (QueueCardV2* card : page.body()->cards())
        if (card->entry().id == id)
            return card;
    return nullptr;
}

int run()
{
    bench::QueueServiceThread service(kEntries);
    const auto ready = service.startAndWait();
    if (!ready) {
        fail("the local test service could not listen");
        return 1;
    }
    // The signed-in state is put together in memory instead of through a login: the service's
    // tokens, a chosen clinic and an authenticated status, all before the page is built.
    auto tokens = std::make_shared<MemoryAuthLocalDataSource>();
    tokens->accessToken = ready->tokens.accessToken;
    tokens->refreshToken = ready->tokens.refreshToken;
    MemoryPreferenceStore store;
    auto preferences = std::make_shared<ClinicPreferencesService>(store);
    if (!preferences->saveClinic(ClinicSelection{.id = bench::kQueueBenchClinic, .name = QStringLiteral("Clinic")})) {
        fail("the clinic could not be chosen");
        return 1;
    }
    auto status = std::make_shared<AuthStatusNotifier>();
    status->setAuthenticated();
    ApiClient api(*tokens, *status, *preferences, HttpClientOptions{ready->baseUrl, kPatience, kPatience, kPatience}, QtTimerSource::instance(), SystemClock::instance());
    // Both are handed over by address below, so they are declared before the repository and
    // destroyed after it.
    FakeConnectivityMonitor connectivity;
    FakeAppLifecycle lifecycle;
    // Started once and never restarted, because times taken at different places are compared.
    QElapsedTimer wall;
    wall.start();
    auto factory = std::make_shared<TimingFactory>(wall);
    const QString socketUrl = ready->socketUrl.toString();
    QueueStoreEnvironment env{&QtTimerSource::instance(), &SecureRandom::instance(), &connectivity, &lifecycle,
                              [socketUrl](qint64) { return socketUrl; }};
    auto repository = std::make_shared<QueueRepositoryImpl>(
        std::make_shared<QueueRemoteDataSourceImpl>(api.http()), preferences,
        std::make_shared<QueueWebSocketDataSource>(factory, QtTimerSource::instance()), api.liveChannelAuth(),
        QueueClinicalHooks{}, std::move(env));
    auto queue = std::static_pointer_cast<QueueRepository>(repository);
    auto patients = std::make_shared<test::ScriptedPatients>();

    qint64 applyStartNs = 0;
    QueuePageDeps deps;
    deps.bloc = [&] {
        auto bloc = std::make_shared<QueueV2Bloc>(
            std::make_shared<WatchQueueUseCase>(queue), std::make_shared<LoadMoreQueueUseCase>(queue),
            std::make_shared<DisconnectQueueUseCase>(queue), std::make_shared<PayQueueEntryUseCase>(queue),
            std::make_shared<RefundQueueEntryUseCase>(queue), std::make_shared<CallQueueEntryUseCase>(queue),
            std::make_shared<CompleteQueueEntryUseCase>(queue), std::make_shared<RemoveQueueEntryUseCase>(queue),
            std::make_shared<ReorderQueueEntryUseCase>(queue), std::make_shared<SearchPatientsUseCase>(patients),
            std::make_shared<ArriveQueueEntryUseCase>(queue), std::make_shared<AssignReservationPatientUseCase>(queue),
            std::make_shared<CreateReservationUseCase>(std::make_shared<test::ScriptedBookings>()),
            std::make_shared<CreatePatientUseCase>(patients), std::make_shared<test::CapturingAnalytics>(),
            QtTimerSource::instance(), SystemClock::instance(), SecureRandom::instance());
        // Ahead of the page's own handler: the state has just been applied.
        QObject::connect(bloc.get(), &StateHolderBase::stateChanged, bloc.get(),
                         [&] { applyStartNs = wall.nsecsElapsed(); });
        // The bloc leaves here with the timing slot already connected, so whatever the page
        // connects runs after it and falls inside the measured span.
        return bloc;
    };
    deps.preferences = preferences;
    // The clock is a shared instance that nobody here owns, hence the deleter that does nothing.
    deps.clock = std::shared_ptr<const Clock>(&SystemClock::instance(), [](const Clock*) {});
    deps.timers = &QtTimerSource::instance();
    QWidget window;
    window.resize(1440, 900);
    auto* page = new QueueWindowsPageV2(false, std::move(deps), &window);
    page->setGeometry(window.rect());
    window.show();

    // Counts as 0 until the socket is connected too: a list loaded without it could not receive
    // the renames.
    const auto loadedCount = [&] {
        const auto* s = std::get_if<QueueV2Loaded>(&page->bloc().state());
        return s && s->connectionStatus == QueueConnectionStatus::connected ? s->entries.size() : 0;
    };
    if (!bench::spinUntil([&] { return loadedCount() == kEntries; }, kPatience)) {
        fail("the day was not listed");
        return 1;
    }
    // Gets the first full paint over with before any frame is timed.
    page->repaint();

    std::vector<double> totalMs, uiMs;
    // The number of the rename on its way, or -1 when there is none; state changes are then
    // ignored.
    int pending = -1;
    QString expected;
    QObject::connect(&page->bloc(), &StateHolderBase::stateChanged, page, [&] {
        if (pending < 0)
            return;
        const qint64 id = service.updatedIds().at(pending % service.updatedIds().size());
        QueueCardV2* card = cardOf(*page, id);
        // A state change that has not brought the new name to the card leaves pending set, so the
        // next one is checked again.
        if (!card || card->nameLabel()->text() != expected)
            return;
        // repaint paints before it returns, so the time taken after it includes the painting.
        card->repaint();
        const qint64 now = wall.nsecsElapsed();
        // With a frame at 10.0 ms, its state applied at 11.5 and the card painted at 13.0, the
        // total is 3.0 ms and the page's part 1.5 ms.
        totalMs.push_back(double(now - factory->lastFrameNs) / 1e6);
        uiMs.push_back(double(now - applyStartNs) / 1e6);
        pending = -1;
    });
    for (int n = 0; n < kFrames; ++n) {
        // The renamed entry is brought into view first, as a user would
        // watch it: the cards far from the view are not built.
        const qint64 id = service.updatedIds().at(n % service.updatedIds().size());
        const bool shown = bench::spinUntil(
            [&] {
                // Asked for again at each poll, with events processed in between, until part of
                // the card is really visible.
                page->body()->showEntry(id);
                QCoreApplication::processEvents();
                QueueCardV2* card = cardOf(*page, id);
                return card && !card->visibleRegion().isEmpty();
            },
            kPatience);
        if (!shown) {
            fail("an entry's card could not be brought into view");
            return 1;
        }
        // Paints what the scrolling left over, so that it is not charged to the rename.
        page->repaint();
        // Has to match the name the service sends, or the wait below runs out. The frame number in
        // brackets makes each name new when the ids come round again: with 100 ids, frame 205
        // expects "Patient 5 Al-Rashid (205)".
        expected = QStringLiteral("Patient %1 Al-Rashid (%2)").arg(n % service.updatedIds().size()).arg(n);
        // Set before the push, like the expected name, so the handler can recognise the frame
        // whenever it arrives.
        pending = n;
        service.pushRename(n);
        if (!bench::spinUntil([&] { return pending < 0; }, kPatience)) {
            fail("a frame did not reach its card");
            return 1;
        }
    }
    // Read while the page still shows its entries; the counts below also need the page alive.
    const double resident = residentMb();
    const int built = int(page->body()->cards().size());
    const int rows = page->body()->rowCount();
    const double bare = bareWindowMb();
    delete page;
    // The condition never holds, so this simply runs the event loop for 200 ms and lets work left
    // by the deletion finish while the service and repository still exist.
    bench::spinUntil([] { return false; }, 200ms);

    std::printf("bench_queue_frame: %s, %d entries, %d frames; frame to repainted card median %.2f ms, p95 %.2f ms; "
                "apply and repaint median %.2f ms, p95 %.2f ms (aim p95 <= %.0f ms)\n",
                qPrintable(QGuiApplication::platformName()), kEntries, kFrames, bench::Figures{totalMs}.median(),
                bench::percentile95(totalMs), bench::Figures{uiMs}.median(), bench::percentile95(uiMs), kAimMs);
    std::printf("bench_queue_frame: %s, resident %.1f MB with %d entries listed (%d cards built); bare window %.1f MB "
                "(aim <= %.0f MB)\n",
                qPrintable(QGuiApplication::platformName()), resident, rows, built, bare, kResidentAimMb);
    return 0;
}

// Runs this bench again on each platform.
int runBoth(const QString& self)
{
    int rc = 0;
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    // Setting the variable also makes the child measure: without it, main would start yet another
    // pair of runs.
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess a;
    a.setProcessEnvironment(offscreen);
    a.setProcessChannelMode(QProcess::ForwardedChannels);
    a.start(self, {});
    // No time limit here; the child bounds its own waits.
    a.waitForFinished(-1);
    // The codes are combined by OR, so a failure on either platform makes the result non-zero.
    rc |= a.exitCode();
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    // A missing xvfb-run is not a failure; the offscreen run's code stands.
    if (xvfb.isEmpty()) {
        std::printf("bench_queue_frame: xvfb-run is not installed; no Xvfb figures\n");
        return rc;
    }
    QProcessEnvironment x11 = QProcessEnvironment::systemEnvironment();
    x11.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess b;
    b.setProcessEnvironment(x11);
    b.setProcessChannelMode(QProcess::ForwardedChannels);
    // -a picks a free display number, and -s passes on the screen's size, which equals the
    // window's 1440 by 900.
    b.start(xvfb, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1440x900x24"), self});
    b.waitForFinished(-1);
    return rc | b.exitCode();
}

} // namespace

int main(int argc, char** argv)
{
    // The launching process shows no window, so it needs only a QCoreApplication.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        QCoreApplication app(argc, argv);
        return runBoth(QCoreApplication::applicationFilePath());
    }
    QApplication app(argc, argv);
    Motion::setEnabled(false);
    AppTheme::apply(AppTheme::of(false, QLocale::c()), qApp);
    return run();
}
