// A clinic's long day on the whole client, signed in at the local test
// service's demo clinic: 300 visits opened from queue cards and closed, 2 000
// queue frames, 1 000 conversation messages and 200 notifications pushed by
// the service in between, and the language and the theme switched 20 times
// each. The first hour is the first eighth of the day; after it and at the
// end, with the same pages shown, the resident memory must be within 20 MB,
// and the live QObjects (counted through Qt's object hooks) and the
// allocator's bytes in use back where they were: a leak fails the bench. The
// curve is printed every 50 visits. Offscreen unless QT_QPA_PLATFORM says
// otherwise.
#include "bench_support/resident.h"
#include "bench_support/client_session.h"

#include "core/locale/locale_cubit.h"
#include "core/theme/theme_cubit.h"

#include "demo_accounts.h"

#include <QFile>
#include <QMap>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <mutex>

// Qt's hooks for tools that follow objects (QtCore's qhooks_p.h).
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace {

using namespace std::chrono_literals;
using namespace orv;
using bench::residentMb;

constexpr int kVisits = 300;
constexpr int kQueueFrames = 2000;
constexpr int kMessages = 1000;
constexpr int kNotifications = 200;
constexpr int kSwitches = 20;
constexpr int kFirstHour = kVisits / 8;
constexpr int kCurveEvery = 50;
constexpr double kResidentAimMb = 20;
// The allocator keeps freed blocks in its caches and arenas; what a leak
// leaves is far above this.
constexpr double kHeapAimMb = 8;
constexpr qint64 kObjectSlack = 50;
constexpr auto kPatience = 60s;

enum HookIndex { AddQObject = 3, RemoveQObject = 4 };
std::atomic<qint64> liveObjects = 0;
// The main thread's live objects, to name by class what a leak leaves; the
// service's thread makes and ends its own.
std::mutex liveLock;
QSet<QObject*>* mainObjects = nullptr;
Qt::HANDLE mainThread = nullptr;
void objectAdded(QObject* o)
{
    ++liveObjects;
    if (QThread::currentThreadId() != mainThread)
        return;
    const std::lock_guard lock(liveLock);
    mainObjects->insert(o);
}
void objectRemoved(QObject* o)
{
    --liveObjects;
    const std::lock_guard lock(liveLock);
    mainObjects->remove(o);
}

// The main thread's live objects by class.
QMap<QString, qint64> objectsByClass()
{
    const std::lock_guard lock(liveLock);
    QMap<QString, qint64> counts;
    for (QObject* o : std::as_const(*mainObjects))
        ++counts[QString::fromLatin1(o->metaObject()->className())];
    return counts;
}

// The classes with more live objects at the end than after the first hour.
void printGrowth(const QMap<QString, qint64>& before, const QMap<QString, qint64>& after)
{
    QList<std::pair<qint64, QString>> grown;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        if (const qint64 more = it.value() - before.value(it.key()); more > 0)
            grown.append({more, it.key()});
    std::sort(grown.begin(), grown.end(), std::greater<>());
    for (const auto& [more, name] : grown.first(std::min<qsizetype>(grown.size(), 40)))
        std::printf("    %+lld %s\n", static_cast<long long>(more), qPrintable(name));
}

double heapMb() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

struct Mark {
    double resident = 0;
    double heap = 0;
    qint64 objects = 0;
    static Mark now() { return {residentMb(), heapMb(), liveObjects.load()}; }
};

} // namespace

int main(int argc, char* argv[])
{
    QSet<QObject*> objects;
    mainObjects = &objects;
    mainThread = QThread::currentThreadId();
    qtHookData[AddQObject] = reinterpret_cast<quintptr>(&objectAdded);
    qtHookData[RemoveQObject] = reinterpret_cast<quintptr>(&objectRemoved);
    bench::useBenchPlatform();
    QApplication app(argc, argv);
    bench::DemoServiceThread service(QString::fromLatin1(fake::kDemoOneClinicPhone));
    const auto ready = bench::startService(service, "bench_soak");
    if (!ready)
        return 1;
    std::printf("bench_soak: %d visits, %d queue frames, %d messages, %d notifications, %d language and theme "
                "switches; aim: resident within %.0f MB of the first hour's, objects and heap back where they were\n",
                kVisits, kQueueFrames, kMessages, kNotifications, kSwitches, kResidentAimMb);

    // What the service pushes, on its own thread.
    QList<qint64> bookings;
    qint64 conversation = 0;
    const qint64 clinic = 11;
    service.withWorld([&](fake::DemoService& world) {
        for (const fake::FakeBooking* b : world.bookings.day(clinic, world.queue.today()))
            bookings << b->id;
        const Json inbox = world.conversations.inbox(clinic);
        if (inbox.is_array() && !inbox.empty())
            conversation = inbox.front().value("id", qint64(0));
    });
    if (bookings.isEmpty() || conversation == 0) {
        std::fprintf(stderr, "bench_soak: the demo clinic has no day or no conversation\n");
        return 1;
    }
    int frames = 0, messages = 0, notifications = 0;
    const auto pushUntil = [&](int visit) {
        const int frameGoal = kQueueFrames * visit / kVisits;
        const int messageGoal = kMessages * visit / kVisits;
        const int notificationGoal = kNotifications * visit / kVisits;
        service.withWorld([&](fake::DemoService& world) {
            for (; frames < frameGoal; ++frames) {
                if (fake::FakeBooking* b = world.bookings.find(clinic, bookings.at(frames % bookings.size()))) {
                    b->notes = QStringLiteral("Follow-up %1").arg(frames);
                    world.bookings.changed(*b);
                }
            }
            for (; messages < messageGoal; ++messages)
                world.conversations.pushMessage(clinic, Json{{"conversation_id", conversation},
                                                             {"direction", "inbound"},
                                                             {"body", "Is the clinic open on Friday?"},
                                                             {"channel", "whatsapp"}});
            for (; notifications < notificationGoal; ++notifications)
                world.notifications.push(fake::kDemoOneClinicUserId,
                                         Json{{"title", "Referral"}, {"notification_type", "referral_sent"}});
        });
    };

    int code = 0;
    Mark firstHour;
    Mark end;
    QMap<QString, qint64> firstHourClasses;
    QMap<QString, qint64> endClasses;
    {
        bench::ClientSession client(*ready);
        QWidget& window = client.window();
        LocaleCubit& locale = *client.session().locale;
        ThemeCubit& theme = *client.session().theme;
        if (!bench::spinUntil([&] { return !bench::visitCards(window).isEmpty(); }, kPatience)) {
            std::fprintf(stderr, "bench_soak: no card offers \"View visit\"\n");
            return 1;
        }
        std::printf("  visits  resident MB  heap MB  objects\n");
        const auto curve = [](int visit, const Mark& m) {
            std::printf("  %6d  %11.1f  %7.1f  %7lld\n", visit, m.resident, m.heap, static_cast<long long>(m.objects));
        };
        curve(0, Mark::now());
        const int switchEvery = kVisits / kSwitches;
        for (int visit = 1; visit <= kVisits && code == 0; ++visit) {
            const QList<QueueCardV2*> cards = bench::visitCards(window);
            if (cards.isEmpty()) {
                std::fprintf(stderr, "bench_soak: the queue lost its cards at visit %d\n", visit);
                code = 1;
                break;
            }
            bench::act([&] { bench::viewVisit(client.router(), *cards.at(visit % cards.size())); });
            if (!bench::spinUntil([&] { return bench::clinicalStagesShown(window); }, kPatience)) {
                std::fprintf(stderr, "bench_soak: visit %d did not open (at %s)\n", visit,
                             qPrintable(client.router().location()));
                code = 1;
                break;
            }
            pushUntil(visit);
            bench::act([&] { client.router().pop(); });
            if (!bench::spinUntil([&] { return !bench::clinicalStagesShown(window) && !bench::visitCards(window).isEmpty(); },
                                  kPatience)) {
                std::fprintf(stderr, "bench_soak: visit %d did not close\n", visit);
                code = 1;
                break;
            }
            if (visit % switchEvery == 0) {
                const bool arabic = locale.locale().language() == QLocale::Arabic;
                bench::act([&] {
                    locale.setLocale(QLocale(arabic ? QStringLiteral("en") : QStringLiteral("ar")));
                    theme.toggle();
                });
                bench::settle(100ms);
            }
            bench::settle(350ms);
            // Marks are taken in the same language and theme, the visit closed.
            if (visit == kFirstHour || visit == kVisits || visit % kCurveEvery == 0) {
                bench::settle(500ms);
                const Mark m = Mark::now();
                if (visit == kFirstHour) {
                    firstHour = m;
                    firstHourClasses = objectsByClass();
                }
                if (visit == kVisits) {
                    end = m;
                    endClasses = objectsByClass();
                }
                curve(visit, m);
            }
        }
    }
    if (code != 0)
        return code;
    const double grown = end.resident - firstHour.resident;
    const double heapGrown = end.heap - firstHour.heap;
    const qint64 objectsGrown = end.objects - firstHour.objects;
    const bool held = grown <= kResidentAimMb && heapGrown <= kHeapAimMb && objectsGrown <= kObjectSlack;
    std::printf("bench_soak: after the first hour to the end of the day: resident %+.1f MB (aim \u2264 %.0f MB), heap "
                "%+.1f MB (aim \u2264 %.0f MB), objects %+lld (aim \u2264 %lld): %s\n",
                grown, kResidentAimMb, heapGrown, kHeapAimMb, static_cast<long long>(objectsGrown),
                static_cast<long long>(kObjectSlack), held ? "no growth" : "GROWS");
    if (!held) {
        std::printf("  objects left alive since the first hour, by class:\n");
        printGrowth(firstHourClasses, endClasses);
    }
    qtHookData[AddQObject] = 0;
    qtHookData[RemoveQObject] = 0;
    return held ? 0 : 1;
}
