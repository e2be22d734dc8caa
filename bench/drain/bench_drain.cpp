// Uploads a backlog of pending readings through the real engine: the outbox
// in a SQLite file, the drain and the live facade, the REST client with its
// interceptors and the clinical HTTP adapter, over loopback HTTP to the local
// test service. The service runs on a thread and event loop of its own, so
// its work does not count as the client's stall. On the client's main thread
// it measures the time until the last reading is accepted and the longest
// gap of a short repeating timer beyond its interval.
#include "clinical_data/components/component_registry.h"
#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/clinical/engine_stack.h"
#include "core/clinical/session/app_clinical_http.h"
#include "core/platform/platform_info.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "demo_accounts.h"
#include "fake_clinical.h"
#include "fake_service.h"
#include "fake_session.h"
#include "bench_support/stall_probe.h"
#include "support/task_runner.h"
#include "bench_support/service_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace orv;
using namespace orv::clinical;
using orv::clinical::test::EngineStack;
using orv::bench::StallProbe;
using orv::test::await;

constexpr int kReadings = 1000;
constexpr auto kGiveUpAfter = 120s;
constexpr double kAimMs = 16.0;
const QString kComponent = QStringLiteral("weight_v1");

void fail(const QString& message)
{
    std::fprintf(stderr, "bench_drain: %s\n", qPrintable(message));
}

// The local test service with the demo accounts and clinics, signed in as
// the one-clinic demo user. What it accepted is copied out when it stops.
struct DrainService {
    QUrl baseUrl;
    fake::TokenPair tokens;
};

class ServiceThread final : public bench::ServiceThread<DrainService> {
public:
    using Ready = DrainService;

    ~ServiceThread() override { stop(); }

    // Valid after stop().
    const QStringList& acceptedKeys() const { return accepted_; }
    int uploads() const { return uploads_; }
    void countUploadsOf(QStringList keys) { keys_ = std::move(keys); }

protected:
    void run() override
    {
        QtTimerSource timers;
        fake::FakeService service(timers);
        fake::FakeSession session(service);
        fake::addDemoAccounts(session);
        fake::FakeClinical clinical(service, &session);
        fake::addDemoClinicalData(clinical);
        if (!service.listen()) {
            serve(std::nullopt);
            return;
        }
        serve(Ready{service.baseUrl(), session.signIn(QString::fromLatin1(fake::kDemoOneClinicPhone))});
        accepted_ = clinical.acceptedKeys();
        for (const auto& key : keys_)
            uploads_ += clinical.uploadsOf(key);
    }

private:
    QStringList keys_;
    QStringList accepted_;
    int uploads_ = 0;
};

// Readings of the demo user in the demo clinic, spread over its patients and
// validated as recording would.
QStringList seed(EngineStack& stack, qint64 author, qint64 clinic)
{
    const auto* def = componentFor(kComponent, 1);
    const auto patients = fake::demoPatientIds(clinic);
    const QDateTime now = QDateTime::currentDateTime();
    QStringList keys;
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i < kReadings; ++i) {
        const QDateTime at = now.addMSecs(i - kReadings);
        OutboxEntry entry{LiveClinicalData::randomId(SecureRandom::instance()),
                          author,
                          clinic,
                          patients[i % patients.size()],
                          def->componentId(),
                          def->version(),
                          def->propertyKey(),
                          def->validate(Json{{"kg", 50.0 + (i % 500) / 10.0}}),
                          def->qualityTier(),
                          LiveClinicalData::randomId(SecureRandom::instance()),
                          at,
                          OutboxStatus::pending,
                          0,
                          std::nullopt};
        keys.append(entry.idempotencyKey);
        writes.push_back(stack.outbox.enqueue(std::move(entry), at));
    }
    for (auto& write : writes)
        await(std::move(write));
    return keys;
}

int run()
{
    ServiceThread service;
    const auto ready = service.startAndWait();
    if (!ready) {
        fail(QStringLiteral("the local test service could not listen"));
        return 1;
    }

    QTemporaryDir dir;
    FixedPlatformInfo platform;
    platform.support = dir.filePath(QStringLiteral("support"));
    platform.cache = dir.filePath(QStringLiteral("cache"));
    MemoryAuthLocalDataSource tokens;
    tokens.accessToken = ready->tokens.accessToken;
    tokens.refreshToken = ready->tokens.refreshToken;
    AuthStatusNotifier status;
    MemoryPreferenceStore preferences;
    ClinicPreferencesService clinicPrefs(preferences);
    ApiClient api(tokens, status, clinicPrefs, HttpClientOptions{ready->baseUrl, 30s, 30s, 30s}, QtTimerSource::instance(), SystemClock::instance());
    AppClinicalHttp http(api.http());
    EngineStack stack(platform, http, QtTimerSource::instance(), SystemClock::instance());

    constexpr qint64 author = 101;
    const qint64 clinic = fake::kDemoClinicIds[0];
    const QStringList keys = seed(stack, author, clinic);

    QEventLoop loop;
    int accepted = 0;
    qint64 lastAcceptedNs = 0;
    QElapsedTimer wall;
    auto acceptedSub = stack.data.accepted().listen([&](const AcceptedWrite&) {
        if (++accepted == kReadings) {
            lastAcceptedNs = wall.nsecsElapsed();
            loop.quit();
        }
    });
    // Rejected readings leave nothing pending without being accepted.
    int pending = kReadings;
    auto pendingSub = stack.outbox.watchPendingCount(author).listen([&](const int& n) {
        pending = n;
        if (n == 0 && accepted < kReadings)
            loop.quit();
    });
    QTimer::singleShot(kGiveUpAfter, &loop, &QEventLoop::quit);

    StallProbe probe;
    wall.start();
    probe.start();
    stack.data.startDraining(author);
    loop.exec();
    probe.stop();

    // Let the refreshes that acceptances started end before the stack goes.
    for (const qint64 patient : fake::demoPatientIds(clinic)) {
        try {
            await(stack.sync.refreshPatient(clinic, patient));
        } catch (const std::exception& e) {
            fail(QStringLiteral("refresh after the drain failed: ") + QString::fromUtf8(e.what()));
        }
    }
    await(stack.outboxDb->db().read([](db::Connection&) {}));
    await(stack.snapshotDb->db().read([](db::Connection&) {}));
    service.countUploadsOf(keys);
    service.stop();

    const double seconds = double(lastAcceptedNs) / 1e9;
    if (accepted == kReadings)
        std::printf("bench_drain: %d readings in %.2f s = %.0f readings/s; max event-loop stall %.1f ms, %.1f ms of "
                    "it busy (aim < %.0f ms)\n",
                    kReadings, seconds, kReadings / seconds, probe.maxStallMs(), probe.busyInMaxStallMs(), kAimMs);

    const QStringList& served = service.acceptedKeys();
    const QSet<QString> servedSet(served.cbegin(), served.cend());
    const QSet<QString> keySet(keys.cbegin(), keys.cend());
    bool ok = true;
    if (accepted != kReadings) {
        fail(QStringLiteral("%1 of %2 readings accepted, %3 still pending").arg(accepted).arg(kReadings).arg(pending));
        ok = false;
    }
    if (served.size() != kReadings || servedSet != keySet) {
        fail(QStringLiteral("the service accepted %1 keys (%2 distinct) for %3 readings")
                 .arg(served.size())
                 .arg(servedSet.size())
                 .arg(kReadings));
        ok = false;
    }
    if (service.uploads() > kReadings)
        std::printf("bench_drain: %d uploads for %d readings (sent again after a lost reply)\n", service.uploads(),
                    kReadings);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return run();
}
