// Arabic to English on the shell with the queue and a visit open: from the
// switch to the first turn of the event loop at which no shown text of the
// old language is left, as a user switching in Settings meets it. A text is the old
// language's when the Arabic window showed it and the English one, before
// any switch, did not. The whole client as start-up composes it, signed in
// at the local test service's demo clinic. Offscreen unless QT_QPA_PLATFORM
// says otherwise.
#include "bench_support/client_session.h"
#include "bench_support/figures.h"

#include "core/locale/locale_cubit.h"

#include "demo_accounts.h"
#include "visible_texts.h"

#include <QSet>

#include <cstdio>

namespace {

using namespace std::chrono_literals;
using namespace orv;

constexpr int kRuns = 10;
constexpr double kAimMs = 150;
constexpr auto kPatience = 60s;

QSet<QString> shown(QWidget& window)
{
    const QStringList texts = visibleTexts(window);
    return QSet<QString>(texts.begin(), texts.end());
}

} // namespace

int main(int argc, char* argv[])
{
    bench::useBenchPlatform();
    QApplication app(argc, argv);
    bench::DemoServiceThread service(QString::fromLatin1(fake::kDemoOneClinicPhone));
    const auto ready = bench::startService(service, "bench_language_switch");
    if (!ready)
        return 1;
    std::printf("bench_language_switch: Arabic to English with the queue and a visit open, to no Arabic text left, "
                "aim \u2264 %.0f ms\n",
                kAimMs);
    int code = 0;
    {
        bench::ClientSession client(*ready);
        QWidget& window = client.window();
        LocaleCubit& locale = *client.session().locale;
        const QLocale english(QStringLiteral("en"));
        const QLocale arabic(QStringLiteral("ar"));
        bench::act([&] { locale.setLocale(english); });
        if (!bench::spinUntil([&] { return !bench::visitCards(window).isEmpty(); }, kPatience)) {
            std::fprintf(stderr, "bench_language_switch: no card offers \"View visit\"\n");
            return 1;
        }
        bench::act([&] { bench::viewVisit(client.router(), *bench::visitCards(window).first()); });
        if (!bench::spinUntil([&] { return bench::clinicalStagesShown(window); }, kPatience)) {
            std::fprintf(stderr, "bench_language_switch: the visit did not open\n");
            return 1;
        }
        bench::settle(600ms);
        const QSet<QString> english0 = shown(window);
        bench::act([&] { locale.setLocale(arabic); });
        bench::settle(600ms);
        const QSet<QString> arabicTexts = shown(window);
        const auto leftOver = [&] {
            QSet<QString> left = shown(window);
            left.intersect(arabicTexts);
            left.subtract(english0);
            return left;
        };

        bench::Figures times;
        for (int run = 0; run < kRuns && code == 0; ++run) {
            const qint64 switched = bench::steadyNowNs();
            bench::act([&] { locale.setLocale(english); });
            // Checked at every turn of the event loop; the frame it posts
            // follows at once. The checks walk every widget: their own time
            // is not the client's and is left out.
            qint64 done = 0;
            qint64 checking = 0;
            const bool clean = bench::spinUntil(
                [&] {
                    const qint64 before = bench::steadyNowNs();
                    if (!leftOver().isEmpty()) {
                        checking += bench::steadyNowNs() - before;
                        return false;
                    }
                    done = before - checking;
                    return true;
                },
                5s);
            if (!clean) {
                std::fprintf(stderr, "bench_language_switch: Arabic texts left after the switch:\n");
                for (const QString& text : leftOver())
                    std::fprintf(stderr, "  %s\n", qPrintable(text));
                code = 1;
                break;
            }
            times.ms.push_back(double(done - switched) / 1e6);
            bench::settle(600ms);
            bench::act([&] { locale.setLocale(arabic); });
            bench::settle(600ms);
        }
        if (code == 0)
            std::printf("bench_language_switch: median %.1f ms, worst %.1f ms over %d runs, no Arabic text left "
                        "(aim \u2264 %.0f ms)\n",
                        times.median(), times.worst(), kRuns, kAimMs);
    }
    return code;
}
