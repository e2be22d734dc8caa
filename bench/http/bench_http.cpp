// bench_http: 1 000 sequential GETs to the local test service through
// ApiClient (token, refresh and log interceptors) and 1 000 through a bare
// QNetworkAccessManager, in one run, alternating in blocks so both meet the
// same machine. Fails when a request does not answer 200.
#include "core/auth/api_client.h"
#include "core/auth/auth_local_data_source.h"
#include "core/platform/preference_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "fake_service.h"
#include "fake_session.h"
#include "support/task_runner.h"
#include "bench_support/service_thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <cstdio>

namespace {

using namespace orv;
using namespace std::chrono_literals;

constexpr int kRequests = 1000;
constexpr int kBlock = 100;
constexpr int kWarmUp = 50;
constexpr double kAimRatio = 1.15;
const QString kPhone = QStringLiteral("+9647701234567");
const QString kPath = QStringLiteral("/account/");

// The local test service with one signed-in user, on its own thread so its
// work is not counted against the client.
struct HttpService {
    QUrl baseUrl;
    fake::TokenPair tokens;
};

class ServiceThread final : public bench::ServiceThread<HttpService> {
public:
    using Ready = HttpService;

    ~ServiceThread() override { stop(); }

protected:
    void run() override
    {
        QtTimerSource timers;
        fake::FakeService service(timers);
        fake::FakeSession session(service);
        session.addUser(kPhone, Json{{"id", 5}, {"full_name", "Sara"}});
        if (!service.listen()) {
            serve(std::nullopt);
            return;
        }
        serve(Ready{service.baseUrl(), session.signIn(kPhone)});
    }
};

// Milliseconds for `count` GETs through the client; false on a non-200. Both
// paths stay out of line, so a profile can collect within each one alone.
[[gnu::noinline]] bool throughClient(ApiClient& api, int count, double& ms)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        const auto answer = test::await(api.http().get(kPath));
        if (!answer || answer->status != 200)
            return false;
    }
    ms += double(timer.nsecsElapsed()) / 1e6;
    return true;
}

[[gnu::noinline]] bool throughManager(QNetworkAccessManager& manager, const QUrl& url, const QString& token, int count,
                                      double& ms)
{
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", (QStringLiteral("Bearer ") + token).toUtf8());
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        QNetworkReply* reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        (void)reply->readAll();
        reply->deleteLater();
        if (status != 200)
            return false;
    }
    ms += double(timer.nsecsElapsed()) / 1e6;
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    ServiceThread service;
    const auto ready = service.startAndWait();
    if (!ready) {
        std::fprintf(stderr, "bench_http: the local test service could not listen\n");
        return 1;
    }

    MemoryAuthLocalDataSource tokens;
    tokens.accessToken = ready->tokens.accessToken;
    tokens.refreshToken = ready->tokens.refreshToken;
    AuthStatusNotifier status;
    status.setAuthenticated();
    MemoryPreferenceStore preferences;
    ClinicPreferencesService clinicPrefs(preferences);
    ApiClient api(tokens, status, clinicPrefs, HttpClientOptions{ready->baseUrl, 30s, 30s, 30s}, QtTimerSource::instance(), SystemClock::instance());
    QNetworkAccessManager manager;
    const QUrl url(ready->baseUrl.toString() + kPath);

    double clientMs = 0;
    double managerMs = 0;
    double ignored = 0;
    bool ok = throughClient(api, kWarmUp, ignored) && throughManager(manager, url, *tokens.accessToken, kWarmUp, ignored);
    for (int done = 0; ok && done < kRequests; done += kBlock)
        ok = throughClient(api, kBlock, clientMs) && throughManager(manager, url, *tokens.accessToken, kBlock, managerMs);
    if (!ok) {
        std::fprintf(stderr, "bench_http: a request was not answered 200\n");
        return 1;
    }
    const double ratio = clientMs / managerMs;
    std::printf("ApiClient: %d GETs in %.1f ms, %.3f ms each\n", kRequests, clientMs, clientMs / kRequests);
    std::printf("bare QNetworkAccessManager: %d GETs in %.1f ms, %.3f ms each\n", kRequests, managerMs,
                managerMs / kRequests);
    std::printf("ratio: %.3fx (aim <= %.2fx)\n", ratio, kAimRatio);
    return 0;
}
