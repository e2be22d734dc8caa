// The inbox list offscreen with 500 conversations from the local test
// service's snapshot, then 200 live message frames one after another: the
// time from a frame reaching the client's socket to the list repainted
// with it (channel, repository, holder, view and paint).
#include "features/conversations/presentation/state/conversations_inbox_bloc.h"
#include "features/conversations/presentation/widgets/inbox_view.h"

#include "bench_support/conversation_stack.h"
#include "bench_support/figures.h"

#include "core/theme/app_theme.h"
#include "core/theme/motion.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace orv;

constexpr int kConversations = 500;
constexpr int kFrames = 200;
constexpr double kAimMs = 8;

void fail(const char* message)
{
    std::fprintf(stderr, "bench_inbox_ui: %s\n", message);
}

// Notes when a frame reaches the client's socket, ahead of its handling.
class TimingFactory final : public WsChannelFactory {
public:
    // Keeps a reference to the timer, which must outlive the factory; run() declares it first.
    explicit TimingFactory(const QElapsedTimer& wall) : WsChannelFactory(QtTimerSource::instance()), wall_(wall) {}

    std::unique_ptr<WebSocketChannel> open(const QUrl& address, const HttpHeaders& headers) override
    {
        auto channel = WsChannelFactory::open(address, headers);
        // Connected before the channel is handed out, so for each frame this slot runs ahead of
        // those the caller connects later. The channel is also the context object, which ends the
        // connection with it, but the factory must live as long as the channel.
        QObject::connect(channel.get(), &WebSocketChannel::textFrameReceived, channel.get(),
                         [this] { lastFrameNs = wall_.nsecsElapsed(); });
        return channel;
    }

    // Holds only the latest frame's time, on the same timer that run() reads after painting.
    qint64 lastFrameNs = 0;

private:
    const QElapsedTimer& wall_;
};

int run()
{
    const QString stamp = QStringLiteral("2026-01-02T10:00:00Z");
    // The lambda holds stamp by reference, so stamp is declared before the service and outlives
    // it.
    bench::ConversationServiceThread service([&stamp](fake::FakeConversations& conversations) {
        for (int i = 1; i <= kConversations; ++i) {
            conversations.addConversation(bench::kBenchClinic,
                                          Json{{"id", i},
                                               {"patient_name", toStd(QStringLiteral("Patient %1").arg(i))},
                                               {"patient_phone", toStd(QStringLiteral("+96477%1").arg(i, 8, 10, QLatin1Char('0')))},
                                               {"last_inbound_at", toStd(stamp)},
                                               {"chat_state", i % 3 ? "freeform" : "template_only"},
                                               {"created_at", toStd(stamp)}});
            conversations.addMessage(bench::kBenchClinic, Json{{"conversation_id", i},
                                                               {"direction", "inbound"},
                                                               {"body", "Is the clinic open on Friday?"},
                                                               {"status", "delivered"},
                                                               {"created_at", toStd(stamp)}});
        }
    });
    const auto ready = service.startAndWait();
    if (!ready) {
        fail("the local test service could not listen");
        return 1;
    }
    QElapsedTimer wall;
    wall.start();
    // Shared with the client, while run() keeps its own pointer to read lastFrameNs.
    auto factory = std::make_shared<TimingFactory>(wall);
    bench::ConversationClient client(*ready, factory);
    if (!client.ok()) {
        fail("the clinic could not be chosen");
        return 1;
    }
    const auto& repository = client.repository();
    ConversationsInboxBloc inbox(std::make_shared<WatchConversationsUseCase>(repository),
                                 std::make_shared<StopWatchingConversationsUseCase>(repository),
                                 std::make_shared<ReconnectConversationsUseCase>(repository));
    InboxView view(inbox, {.clock = &SystemClock::instance(), .timers = &QtTimerSource::instance()},
                   [](const Conversation&) {});
    view.resize(348, 760);
    view.show();

    std::vector<double> ms;
    // Stays false while the snapshot loads, so the state changes of start-up add no samples.
    bool measuring = false;
    // After the view has taken the state: paint it and note the time.
    QObject::connect(&inbox, &StateHolderBase::stateChanged, &view, [&] {
        if (!measuring)
            return;
        // repaint() paints before it returns, whereas update() would only queue the paint and
        // leave it out of the time taken on the next line.
        view.repaint();
        // Adds one sample for each state change, measured from the latest frame; the division
        // turns nanoseconds into milliseconds.
        ms.push_back(double(wall.nsecsElapsed() - factory->lastFrameNs) / 1e6);
    });
    inbox.add(ConversationsInboxStarted{});
    // Runs the event loop while waiting, which the socket needs to deliver the snapshot.
    if (!bench::spinUntil([&] { return view.list()->rowCount() == kConversations; }, 30s)) {
        fail("the snapshot was not listed");
        return 1;
    }
    // Paints the full list once before measuring, so the first sample does not carry the cost of
    // the first paint.
    view.repaint();

    measuring = true;
    for (int n = 0; n < kFrames; ++n) {
        // 37 shares no factor with 500, so the 200 frames go to 200 different conversations: n = 0
        // gives id 1, n = 1 gives 38, n = 14 wraps round to 19.
        const qint64 id = 1 + (n * 37) % kConversations;
        // Taken before the push, so the wait below ends only on a sample added after it.
        const std::size_t before = ms.size();
        service.withConversations([id, n](fake::FakeConversations& conversations) {
            conversations.pushMessage(bench::kBenchClinic,
                                      Json{{"conversation_id", id},
                                           {"direction", "inbound"},
                                           {"body", toStd(QStringLiteral("Reply %1").arg(n))},
                                           {"status", "delivered"},
                                           {"created_at", toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))}});
        });
        // The next frame is pushed only once this one has been painted; otherwise a later frame
        // could overwrite lastFrameNs and shorten the sample.
        if (!bench::spinUntil([&] { return ms.size() > before; }, 10s)) {
            fail("a frame did not reach the list");
            return 1;
        }
    }
    measuring = false;
    inbox.close();
    // The condition is never true, so this simply runs the event loop for 200 ms after the close,
    // before the objects are destroyed.
    bench::spinUntil([] { return false; }, 200ms);

    // With 200 samples, about ten lie above this value, so a few slow frames do not decide the
    // figure.
    const double p95 = bench::percentile95(ms);
    // The aim is only printed; a slower result still returns 0.
    std::printf("bench_inbox_ui: %d conversations, %d live frames, frame to repainted list %.2f ms at the 95th "
                "percentile, %.2f ms median (aim <= %.0f ms)\n",
                kConversations, kFrames, p95, bench::Figures{ms}.median(), kAimMs);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so the variable has to be set
    // before that. A value already in the environment is kept, for example to watch the run on a
    // real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Motion and theme are set before run() builds the view, so they are in place for its first
    // paint.
    Motion::setEnabled(false);
    AppTheme::apply(AppTheme::of(false, QLocale::c()), qApp);
    return run();
}
