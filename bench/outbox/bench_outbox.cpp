// Enqueues a backlog into a real outbox file one reading at a time, as
// recording does, then asks for the next batch and times a watch re-run over
// the whole backlog. Every statement runs on the database's worker; the UI
// thread's event loop is probed for stalls the whole time.
#include "bench_support/stall_probe.h"
#include "clinical_data/outbox/outbox_store.h"
#include "core/platform/platform_info.h"
#include "support/task_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace orv;
using namespace orv::clinical;
using orv::bench::StallProbe;
using orv::test::await;

constexpr int kEntries = 10'000;
constexpr int kBatch = 20;
constexpr qint64 kAuthor = 101;
constexpr qint64 kClinic = 11;
constexpr double kAimMsPerEntry = 0.2;

OutboxEntry entry(int i, const QDateTime& at)
{
    return OutboxEntry{QStringLiteral("bench-%1").arg(i),
                       kAuthor,
                       kClinic,
                       1000 + i % 250,
                       QStringLiteral("weight_v1"),
                       1,
                       QStringLiteral("weight"),
                       Json{{"kg", 50.0 + (i % 500) / 10.0}},
                       QStringLiteral("measured"),
                       QStringLiteral("visit-%1").arg(i % 250),
                       at};
}

double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Waits on a local loop until `done` holds or a minute has passed.
bool waitUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    poll.start();
    if (!done())
        loop.exec();
    return done();
}

int run()
{
    QTemporaryDir dir;
    FixedPlatformInfo platform;
    platform.support = dir.filePath(QStringLiteral("support"));
    platform.cache = dir.filePath(QStringLiteral("cache"));
    auto database = openClinicalOutbox(platform);
    OutboxStore store(*database);
    // Opens the file and creates the table before anything is timed.
    const QThread* worker = await(database->db().read([](db::Connection&) { return QThread::currentThread(); }));

    StallProbe probe;
    probe.start();

    const QDateTime start = QDateTime::currentDateTimeUtc();
    std::vector<double> each;
    each.reserve(kEntries);
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < kEntries; ++i) {
        QElapsedTimer one;
        one.start();
        const QDateTime at = start.addMSecs(i);
        await(store.enqueue(entry(i, at), at));
        each.push_back(msSince(one));
    }
    const double enqueueMs = msSince(all);
    std::sort(each.begin(), each.end());

    QElapsedTimer dueTimer;
    dueTimer.start();
    const auto due = await(store.dueEntries(kBatch, start.addSecs(3600), kAuthor));
    const double dueMs = msSince(dueTimer);

    // The tray's watch over every entry of the clinic: first result, then the
    // re-run one more reading causes.
    int emissions = 0;
    qsizetype patients = 0;
    auto sub = store.watchForClinic(kClinic).listen([&](const OutboxByPatient& byPatient) {
        ++emissions;
        patients = qsizetype(byPatient.size());
    });
    QElapsedTimer firstTimer;
    firstTimer.start();
    const bool first = waitUntil([&] { return emissions >= 1; });
    const double firstMs = msSince(firstTimer);
    QElapsedTimer rerunTimer;
    rerunTimer.start();
    const QDateTime late = start.addMSecs(kEntries);
    await(store.enqueue(entry(kEntries, late), late));
    const bool rerun = waitUntil([&] { return emissions >= 2; });
    const double rerunMs = msSince(rerunTimer);
    probe.stop();

    const double perEntry = enqueueMs / kEntries;
    std::printf("bench_outbox: %d enqueues in %.0f ms = %.3f ms per entry (median %.3f, p99 %.3f; aim <= %.1f)\n",
                kEntries, enqueueMs, perEntry, each[each.size() / 2], each[each.size() * 99 / 100], kAimMsPerEntry);
    std::printf("bench_outbox: dueEntries(%d) over %d entries in %.2f ms (%lld returned)\n", kBatch, kEntries, dueMs,
                static_cast<long long>(due.size()));
    std::printf("bench_outbox: clinic watch first result %.1f ms, re-run after one more entry %.1f ms (%lld patients)\n",
                firstMs, rerunMs, static_cast<long long>(patients));
    std::printf("bench_outbox: statements on the UI thread: %s; max event-loop stall %.1f ms, %.1f ms of it busy\n",
                worker == QThread::currentThread() ? "yes" : "none", probe.maxStallMs(), probe.busyInMaxStallMs());

    bool ok = true;
    if (due.size() != kBatch || !first || !rerun || worker == QThread::currentThread()) {
        std::fprintf(stderr, "bench_outbox: due %lld, first result %d, re-run %d, worker is the UI thread %d\n",
                     static_cast<long long>(due.size()), first, rerun, worker == QThread::currentThread());
        ok = false;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return run();
}
