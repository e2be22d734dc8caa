// Writes a working set of 2 000 patients with 10 properties each, as one
// service reply, into a real snapshot file, then writes it again over the
// stored rows (the next sync). Every statement runs on the database's
// worker; the UI thread's event loop is probed for stalls the whole time.
#include "bench_support/stall_probe.h"
#include "clinical_data/store/snapshot_store.h"
#include "core/platform/platform_info.h"
#include "support/task_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

using namespace orv;
using namespace orv::clinical;
using orv::bench::StallProbe;
using orv::test::await;

constexpr int kPatients = 2'000;
constexpr int kProperties = 10;
constexpr qint64 kClinic = 11;
constexpr double kAimMs = 1000.0;
constexpr double kAimStallMs = 16.0;

QList<PatientSnapshot> workingSet(const QDateTime& at)
{
    QList<PatientSnapshot> patients;
    patients.reserve(kPatients);
    for (int p = 0; p < kPatients; ++p) {
        PatientSnapshot patient{1000 + p, {}};
        for (int k = 0; k < kProperties; ++k)
            patient.properties.append(PropertyValue{QStringLiteral("property_%1").arg(k),
                                                    Json{{"value", 10.0 * k + p % 97}, {"unit", "kg"}},
                                                    QStringLiteral("measured"), at.addSecs(-k * 60), true});
        patients.append(std::move(patient));
    }
    return patients;
}

double timedWrite(SnapshotStore& store, const QDateTime& at, QList<PatientSnapshot> patients)
{
    QElapsedTimer timer;
    timer.start();
    await(store.saveWorkingSet(kClinic, at, std::move(patients)));
    return double(timer.nsecsElapsed()) / 1e6;
}

int run()
{
    QTemporaryDir dir;
    FixedPlatformInfo platform;
    platform.support = dir.filePath(QStringLiteral("support"));
    platform.cache = dir.filePath(QStringLiteral("cache"));
    auto database = openClinicalSnapshot(platform);
    SnapshotStore store(*database);
    // Opens the file and creates the tables before anything is timed.
    const QThread* worker = await(database->db().read([](db::Connection&) { return QThread::currentThread(); }));

    // The reply as sync hands it over, built before the probe starts: only
    // the store's own work is measured.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    auto first = workingSet(now);
    auto second = workingSet(now.addSecs(300));
    StallProbe probe;
    probe.start();
    const double firstMs = timedWrite(store, now, std::move(first));
    const double againMs = timedWrite(store, now.addSecs(300), std::move(second));
    const auto stored = await(store.workingSetPatientIds(kClinic));
    probe.stop();

    // The same time with nothing to do: what the machine's own scheduling
    // does to the event loop, the floor of the figure above.
    StallProbe idle;
    idle.start();
    QEventLoop wait;
    QTimer::singleShot(int(firstMs + againMs), &wait, &QEventLoop::quit);
    wait.exec();
    idle.stop();

    const bool onUi = worker == QThread::currentThread();
    std::printf("bench_snapshot: %d patients x %d properties written in %.0f ms, over the stored set in %.0f ms "
                "(aim <= %.0f ms)\n",
                kPatients, kProperties, firstMs, againMs, kAimMs);
    std::printf("bench_snapshot: statements on the UI thread: %s (aim none); max event-loop stall %.1f ms, %.1f ms "
                "of it busy\n",
                onUi ? "yes" : "none", probe.maxStallMs(), probe.busyInMaxStallMs());
    // A stall is ours only as far as the UI thread was busy in it; the rest
    // is the machine running something else, as the idle loop shows.
    std::printf("bench_snapshot: our stall: the UI thread busy at most %.1f ms between two turns of its event loop "
                "(aim <= %.0f ms); the machine's: max stall %.1f ms, an idle event loop over the same %.0f ms: max "
                "stall %.1f ms, %.1f ms of it busy\n",
                probe.maxBusyMs(), kAimStallMs, probe.maxStallMs(), firstMs + againMs, idle.maxStallMs(),
                idle.busyInMaxStallMs());
    if (stored.size() != kPatients || onUi) {
        std::fprintf(stderr, "bench_snapshot: %lld patients stored, worker is the UI thread %d\n",
                     static_cast<long long>(stored.size()), onUi);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return run();
}
