// Enqueues a backlog into a real outbox file one reading at a time, as
// recording does, then asks for the next batch and times a watch re-run over
// the whole backlog. Every statement runs on the database's worker; the UI
// thread's event loop is probed for stalls the whole time. Beside it, in
// blocks taken in turn, the same rows go into a second file in the outbox's
// folder by bare SQLite inserts, one commit each, with the outbox's own
// journal and synchronous settings: the commit's cost on this file system.
#include "bench_support/stall_probe.h"
#include "clinical_data/outbox/outbox_database.h"
#include "clinical_data/outbox/outbox_store.h"
#include "clinical_data/store/column_codecs.h"
#include "core/platform/platform_info.h"
#include "support/task_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>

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
constexpr int kBlock = 500;
constexpr double kAimRatio = 1.3;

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

// One block of readings enqueued as recording enqueues them: each awaited in
// the running event loop, not in an event loop of its own. Each is timed;
// returns the block's time.
QCoro::Task<double> enqueueBlock(OutboxStore& store, int from, QDateTime start, std::vector<double>& times)
{
    QElapsedTimer block;
    block.start();
    for (int i = from; i < from + kBlock; ++i) {
        const QDateTime at = start.addMSecs(i);
        QElapsedTimer one;
        one.start();
        co_await store.enqueue(entry(i, at), at);
        times.push_back(msSince(one));
    }
    co_return msSince(block);
}

// The outbox's journal mode and synchronous level, as its connection has them.
struct Durability {
    QString journal;
    int synchronous = -1;
};

// Bare calls: the baseline's connection reads them on the UI thread.
Durability durabilityOf(sqlite3* db)
{
    Durability d;
    sqlite3_exec(
        db, "PRAGMA journal_mode",
        [](void* out, int, char** values, char**) {
            static_cast<Durability*>(out)->journal = QString::fromUtf8(values[0]);
            return 0;
        },
        &d, nullptr);
    sqlite3_exec(
        db, "PRAGMA synchronous",
        [](void* out, int, char** values, char**) {
            static_cast<Durability*>(out)->synchronous = QByteArray(values[0]).toInt();
            return 0;
        },
        &d, nullptr);
    return d;
}

// The outbox table in a file of its own, written by one prepared INSERT with
// no worker, no transaction wrapper and no change announcement around it.
class BareInserts {
public:
    BareInserts(const QString& path, const Durability& d)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        const QByteArray pragmas = QStringLiteral("PRAGMA journal_mode = %1; PRAGMA synchronous = %2;")
                                       .arg(d.journal)
                                       .arg(d.synchronous)
                                       .toUtf8();
        sqlite3_exec(db_, pragmas.constData(), nullptr, nullptr, nullptr);
        db::Connection c(db_);
        OutboxDatabase::schema().migrate(c, 0);
        sqlite3_prepare_v2(db_,
                           R"(INSERT INTO "outbox_entries" ("id", "user_id", "clinic_id", "patient_id",)"
                           R"( "component_id", "component_version", "property_key", "value", "quality_tier",)"
                           R"( "client_visit_id", "recorded_at", "queued_at", "status"))"
                           R"( VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?))",
                           -1, &insert_, nullptr);
        settings_ = durabilityOf(db_);
    }
    ~BareInserts()
    {
        sqlite3_finalize(insert_);
        sqlite3_close_v2(db_);
    }
    const Durability& settings() const { return settings_; }

    bool insert(const OutboxEntry& e, const QDateTime& queuedAt)
    {
        int i = 1;
        auto text = [&](const QString& value) {
            const QByteArray utf8 = value.toUtf8();
            sqlite3_bind_text(insert_, i++, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        };
        text(e.idempotencyKey);
        sqlite3_bind_int64(insert_, i++, e.userId);
        sqlite3_bind_int64(insert_, i++, e.clinicId);
        sqlite3_bind_int64(insert_, i++, e.patientId);
        text(e.componentId);
        sqlite3_bind_int64(insert_, i++, e.componentVersion);
        text(e.propertyKey);
        text(encodeJsonObject(e.value));
        text(e.qualityTier);
        text(e.clientVisitId);
        text(encodeDateTime(e.recordedAt));
        text(encodeDateTime(queuedAt));
        text(outboxStatusName(e.status));
        const bool done = sqlite3_step(insert_) == SQLITE_DONE;
        sqlite3_reset(insert_);
        return done;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    Durability settings_;
};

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
    const Durability outboxSettings =
        await(database->db().read([](db::Connection& c) { return durabilityOf(c.handle()); }));
    BareInserts bare(QDir(platform.support).filePath(QStringLiteral("bare.sqlite")), outboxSettings);

    StallProbe probe;
    probe.start();

    // Blocks in turn, so that a busy spell of the machine falls on both. The
    // bare inserts run on this thread: the probe rests meanwhile.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    std::vector<double> each;
    std::vector<double> eachBare;
    each.reserve(kEntries);
    eachBare.reserve(kEntries);
    double enqueueMs = 0;
    double bareMs = 0;
    bool bareOk = true;
    // One block of bare rows, each timed; returns the block's time.
    auto bareBlock = [&](int from) {
        QElapsedTimer block;
        block.start();
        for (int i = from; i < from + kBlock; ++i) {
            QElapsedTimer one;
            one.start();
            bareOk = bare.insert(entry(i, start.addMSecs(i)), start.addMSecs(i)) && bareOk;
            eachBare.push_back(msSince(one));
        }
        return msSince(block);
    };
    for (int from = 0; from < kEntries; from += kBlock) {
        probe.stop();
        bareMs += bareBlock(from);
        probe.start();
        enqueueMs += await(enqueueBlock(store, from, start, each));
    }
    std::sort(each.begin(), each.end());
    std::sort(eachBare.begin(), eachBare.end());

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
    const double perBare = bareMs / kEntries;
    std::printf("bench_outbox: %d enqueues in %.0f ms = %.3f ms per entry (median %.3f, p99 %.3f)\n", kEntries,
                enqueueMs, perEntry, each[each.size() / 2], each[each.size() * 99 / 100]);
    std::printf("bench_outbox: %d bare inserts (journal %s, synchronous %d, one commit each) in %.0f ms = %.3f ms "
                "per row (median %.3f, p99 %.3f)\n",
                kEntries, qPrintable(bare.settings().journal), bare.settings().synchronous, bareMs, perBare,
                eachBare[eachBare.size() / 2], eachBare[eachBare.size() * 99 / 100]);
    std::printf("bench_outbox: enqueue / bare insert = %.2fx per row, %.2fx of the medians (aim <= %.1fx)\n",
                perEntry / perBare, each[each.size() / 2] / eachBare[eachBare.size() / 2], kAimRatio);
    std::printf("bench_outbox: dueEntries(%d) over %d entries in %.2f ms (%lld returned)\n", kBatch, kEntries, dueMs,
                static_cast<long long>(due.size()));
    std::printf("bench_outbox: clinic watch first result %.1f ms, re-run after one more entry %.1f ms (%lld patients)\n",
                firstMs, rerunMs, static_cast<long long>(patients));
    std::printf("bench_outbox: statements on the UI thread: %s (aim none); max event-loop stall %.1f ms, %.1f ms of "
                "it busy\n",
                worker == QThread::currentThread() ? "yes" : "none", probe.maxStallMs(), probe.busyInMaxStallMs());

    bool ok = true;
    const bool sameSettings = bare.settings().journal == outboxSettings.journal
        && bare.settings().synchronous == outboxSettings.synchronous;
    if (due.size() != kBatch || !first || !rerun || worker == QThread::currentThread() || !bareOk || !sameSettings) {
        std::fprintf(stderr,
                     "bench_outbox: due %lld, first result %d, re-run %d, worker is the UI thread %d, bare inserts "
                     "done %d, outbox journal %s synchronous %d\n",
                     static_cast<long long>(due.size()), first, rerun, worker == QThread::currentThread(), bareOk,
                     qPrintable(outboxSettings.journal), outboxSettings.synchronous);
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
