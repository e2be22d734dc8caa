// From "View visit" on a queue card to the visit page painted with
// its patient column and the Clinical tab's stages: the whole client as
// start-up composes it, signed in at the local test service's demo clinic,
// each run on the next card that offers it, the page closed between
// runs. The longest stall of the event loop within each run is measured too.
// Offscreen unless QT_QPA_PLATFORM says otherwise.
#include "bench_support/client_session.h"
#include "bench_support/figures.h"
#include "bench_support/stall_probe.h"

#include "features/active_visit/presentation/widgets/patient_column/patient_column.h"
#include "features/active_visit/presentation/pages/active_visit_windows_page.h"

#include "demo_accounts.h"

#include <QLabel>

#include <cstdio>

namespace {

using namespace std::chrono_literals;
using namespace orv;

constexpr int kRuns = 15;
constexpr double kAimMs = 100;
constexpr double kStallAimMs = 16;
constexpr auto kPatience = 60s;

// The visit page in front with its patient's name shown.
bool patientShown(QWidget& window)
{
    for (auto* page : window.findChildren<ActiveVisitWindowsPage*>())
        if (page->isVisible() && page->patientColumn() && !page->patientColumn()->nameLabel()->text().isEmpty())
            return true;
    return false;
}

} // namespace

int main(int argc, char* argv[])
{
    bench::useBenchPlatform();
    QApplication app(argc, argv);
    bench::DemoServiceThread service(QString::fromLatin1(fake::kDemoOneClinicPhone));
    const auto ready = bench::startService(service, "bench_visit_open");
    if (!ready)
        return 1;
    std::printf("bench_visit_open: \"View visit\" to the visit painted with its patient and Clinical tab, aim \u2264 "
                "%.0f ms, longest event-loop stall \u2264 %.0f ms\n",
                kAimMs, kStallAimMs);
    int code = 0;
    {
        bench::ClientSession client(*ready);
        QWidget& window = client.window();
        bench::FrameWatch stages([&window](QWidget& painted) {
            return painted.inherits("orv::ClinicalStagesView") && patientShown(window);
        });
        if (!bench::spinUntil([&] { return !bench::visitCards(window).isEmpty(); }, kPatience)) {
            std::fprintf(stderr, "bench_visit_open: no card offers \"View visit\" (at %s)\n",
                         qPrintable(client.router().location()));
            return 1;
        }
        bench::Figures times, stalls;
        // The first run loads the clinical engine and its databases once.
        for (int run = 0; run <= kRuns && code == 0; ++run) {
            const QList<QueueCardV2*> cards = bench::visitCards(window);
            if (cards.isEmpty()) {
                std::fprintf(stderr, "bench_visit_open: the queue lost its cards\n");
                code = 1;
                break;
            }
            QueueCardV2* card = cards.at(run % cards.size());
            stages.arm();
            bench::StallProbe probe;
            probe.start();
            const qint64 pressed = bench::steadyNowNs();
            bench::act([&] { bench::viewVisit(client.router(), *card); });
            if (!bench::spinUntil([&] { return stages.painted(); }, kPatience)) {
                std::fprintf(stderr, "bench_visit_open: no visit with its Clinical tab painted (at %s)\n",
                             qPrintable(client.router().location()));
                code = 1;
                break;
            }
            probe.stop();
            if (run > 0) {
                times.ms.push_back(double(stages.paintedNs() - pressed) / 1e6);
                stalls.ms.push_back(probe.maxStallMs());
            }
            bench::act([&] { client.router().pop(); });
            if (!bench::spinUntil([&] { return !patientShown(window) && !bench::visitCards(window).isEmpty(); },
                                  kPatience)) {
                std::fprintf(stderr, "bench_visit_open: the visit did not close\n");
                code = 1;
            }
            // Lets the page's closing fade end before the next press.
            bench::settle(400ms);
        }
        if (code == 0)
            std::printf("bench_visit_open: median %.1f ms, worst %.1f ms; longest stall median %.1f ms, worst %.1f ms "
                        "over %d runs (aim \u2264 %.0f ms, stall \u2264 %.0f ms)\n",
                        times.median(), times.worst(), stalls.median(), stalls.worst(), kRuns, kAimMs, kStallAimMs);
    }
    return code;
}
