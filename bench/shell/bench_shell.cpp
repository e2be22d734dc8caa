// From the service's answer to the account request to the shell shown with
// the Queue tab's first page of cards painted: the whole client as start-up
// composes it (the six tabs built as the shell builds them), signed in at the
// local test service's demo clinic. Each run sends the router back to the
// account loader, as a start with a stored session does. Offscreen unless
// QT_QPA_PLATFORM says otherwise.
#include "bench_support/client_session.h"
#include "bench_support/figures.h"

#include "demo_accounts.h"

#include <QPointer>

#include <cstdio>

namespace {

using namespace std::chrono_literals;
using namespace orv;

constexpr int kRuns = 15;
constexpr double kAimMs = 150;
constexpr auto kPatience = 60s;

} // namespace

int main(int argc, char* argv[])
{
    bench::useBenchPlatform();
    QApplication app(argc, argv);
    bench::DemoServiceThread service(QString::fromLatin1(fake::kDemoOneClinicPhone));
    const auto ready = bench::startService(service, "bench_shell");
    if (!ready)
        return 1;
    std::printf("bench_shell: account answered to the Queue tab's first page painted, aim \u2264 %.0f ms\n", kAimMs);
    int code = 0;
    {
        bench::ClientSession client(*ready);
        QWidget& window = client.window();
        // The shell the run starts from; the run ends on a new one.
        QPointer<QWidget> before;
        bench::FrameWatch cards([&](QWidget& painted) {
            if (!painted.inherits("orv::QueueCardV2"))
                return false;
            QWidget* shell = bench::shownShell(window);
            return shell && shell != before && shell->isAncestorOf(&painted);
        });
        bench::Figures figures;
        // The first run loads the fonts, styles and caches once; not counted.
        for (int run = 0; run <= kRuns; ++run) {
            const qint64 answered = service.accountAnsweredNs();
            before = bench::shownShell(window);
            cards.arm();
            if (run > 0)
                bench::act([&] { client.router().go(QStringLiteral("/account")); });
            if (!bench::spinUntil([&] { return cards.painted() && service.accountAnsweredNs() != answered; },
                                  kPatience)) {
                std::fprintf(stderr, "bench_shell: no queue card painted (at %s)\n",
                             qPrintable(client.router().location()));
                bench::printShown(window);
                code = 1;
                break;
            }
            if (run > 0)
                figures.ms.push_back(double(cards.paintedNs() - service.accountAnsweredNs()) / 1e6);
        }
        if (code == 0)
            std::printf("bench_shell: median %.1f ms, worst %.1f ms over %d runs (aim \u2264 %.0f ms)\n",
                        figures.median(), figures.worst(), kRuns, kAimMs);
    }
    return code;
}
