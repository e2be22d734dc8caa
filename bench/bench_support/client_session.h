#pragma once
// The whole client in this process as start-up composes it (its container,
// look, page factories, root window and router), signed in at the local test
// service's demo world on a thread of its own. Only the secure store, the
// preference store and analytics are doubles; the session's address and its
// live channels' host are the service's.
#include "bench_support/service_thread.h"
#include "bench_support/spin.h"

#include "app/app_router.h"
#include "app/injection.h"
#include "app/root_window.h"
#include "app/shell_composition.h"
#include "app/session_pages.h"
#include "app/startup.h"

#include "core/analytics/analytics_service.h"
#include "core/di/service_locator.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/router/app_router.h"
#include "core/services/auth_status_notifier.h"
#include "core/time/process_time.h"
#include "core/util/api_endpoints.h"
#include "core/l10n/app_localizations.h"
#include "features/clinical/clinical_registration.h"
#include "features/queue/presentation/pages/queue_visit_door.h"
#include "features/queue/presentation/widgets/queue_card_v2.h"
#include "features/notifications/notifications_registration.h"

#include "demo_service.h"

#include <QApplication>
#include <QDate>
#include <QMap>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace orv::bench {

inline qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct ServedDemo {
    QUrl baseUrl;
    quint16 port = 0;
    fake::TokenPair tokens;
};

// The demo world, with `phone` signed in. It notes when it sent the last
// answer to the account request.
class DemoServiceThread final : public ServiceThread<ServedDemo> {
public:
    explicit DemoServiceThread(QString phone) : phone_(std::move(phone)) {}
    ~DemoServiceThread() override { stop(); }

    // Steady-clock time the last account answer went out, 0 before the first.
    qint64 accountAnsweredNs() const { return accountAnsweredNs_.load(); }

    // Runs fn with the world on the service's thread and waits for it.
    void withWorld(std::function<void(fake::DemoService&)> fn)
    {
        std::promise<void> done;
        onServiceThread([this, &fn, &done] {
            fn(*world_);
            done.set_value();
        });
        done.get_future().wait();
    }

protected:
    void run() override
    {
        QtTimerSource timers;
        fake::FakeService service(timers);
        fake::FakeSession session(service);
        fake::DemoService world(service, session);
        world.addDemoData(QDate::currentDate());
        QObject::connect(&service, &fake::FakeService::answerSent, &service, [this](const QString& path) {
            if (path == QLatin1String("/api/account/"))
                accountAnsweredNs_ = steadyNowNs();
        });
        // The window is shown before the first account answer is read, as
        // over a real network.
        service.script(QStringLiteral("GET"), QStringLiteral("/account/"),
                       fake::FakeScript{.delay = std::chrono::milliseconds(500)});
        if (!service.listen()) {
            serve(std::nullopt);
            return;
        }
        world_ = &world;
        serve(ServedDemo{service.baseUrl(), service.port(), world.session.signIn(phone_)});
        world_ = nullptr;
    }

private:
    QString phone_;
    fake::DemoService* world_ = nullptr;
    std::atomic<qint64> accountAnsweredNs_ = 0;
};

// The client signed in at the service, its window shown at 1280 by 800 and
// its router at the account loader, as a start with a stored session.
class ClientSession {
public:
    explicit ClientSession(const ServedDemo& service)
    {
        using namespace std::chrono_literals;
        auto& s = serviceLocator();
        registerServices(s);
        auto secrets = std::make_shared<MemorySecureStore>();
        (void)secrets->write(QStringLiteral("auth_token"), service.tokens.accessToken);
        (void)secrets->write(QStringLiteral("refresh_token"), service.tokens.refreshToken);
        s.registerLazySingleton<SecureStore>([secrets](ServiceLocator&) { return secrets; });
        s.registerLazySingleton<PreferenceStore>(
            [](ServiceLocator&) { return std::make_shared<MemoryPreferenceStore>(); });
        s.registerLazySingleton<AnalyticsService>(
            [](ServiceLocator&) { return std::make_shared<NoopAnalyticsService>(); });
        s.registerLazySingleton<SessionEnvironment>([url = service.baseUrl, port = service.port](ServiceLocator&) {
            const QString host = QStringLiteral("ws://127.0.0.1:%1").arg(port);
            return std::make_shared<SessionEnvironment>(
                SessionEnvironment{.api = HttpClientOptions{url, 30s, 30s, 30s}, .hosts = ApiHosts{host, host, host}});
        });
        // The rest of what configureInjection does after registering.
        const auto env = s.get<SessionEnvironment>();
        installProcessTime(*env->clock, *env->timers);
        connectClinicalEntryPoints(s);
        connectClinicalEditors(s);
        setUpLookAndPages(session_);
        s.get<AuthStatusNotifier>()->setAuthenticated();
        session_.closeNotifications = startNotifications(s);
        showRoot(session_);
    }

    ~ClientSession()
    {
        if (session_.closeNotifications)
            session_.closeNotifications();
        session_.router.reset();
        session_.window.reset();
        session_.lifecycle.reset();
        serviceLocator().clear();
    }

    AppRouter& router() const { return *session_.router; }
    QWidget& window() const { return *session_.window; }
    AppSession& session() { return session_; }

private:
    AppSession session_;
};

// Offscreen unless QT_QPA_PLATFORM says otherwise; before the application
// object.
inline void useBenchPlatform()
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The names the client runs under, and the service started; says why not.
inline std::optional<ServedDemo> startService(DemoServiceThread& service, const char* bench)
{
    QApplication::setApplicationName(QStringLiteral("Orvessa"));
    QApplication::setOrganizationName(QStringLiteral("Orvessa"));
    auto ready = service.startAndWait();
    if (!ready)
        std::fprintf(stderr, "%s: the local service could not listen\n", bench);
    return ready;
}

// The queue's shown cards that offer "View visit" for their entry (an entry
// with a patient, past arrival). The button gives its place to "Check-in"
// while the patient awaits check-in, as every patient of the demo day does,
// so benches open the visit through the action the button runs.
inline QList<QueueCardV2*> visitCards(QWidget& window)
{
    QList<QueueCardV2*> cards;
    for (auto* card : window.findChildren<QueueCardV2*>())
        if (card->isVisible() && queueCardButtons(card->entry(), AppLocalizations::of(card->locale())).viewVisit)
            cards << card;
    return cards;
}

// "View visit" on the card, as its button runs it.
inline void viewVisit(AppRouter& router, const QueueCardV2& card)
{
    openVisitFromQueue({pushAboveShell, [&router](const QString& location) { router.go(location); }}, card.entry());
}

// Whether a shown widget of the class is in the widget.
inline bool shows(QWidget& root, const char* className)
{
    for (QWidget* w : root.findChildren<QWidget*>())
        if (w->isVisible() && w->inherits(className))
            return true;
    return false;
}

// The shell the home page shows, if any.
inline QWidget* shownShell(QWidget& window)
{
    for (auto* home : window.findChildren<HomeHost*>())
        if (home->isVisible() && home->shell() && home->shell()->isVisible())
            return home->shell();
    return nullptr;
}

// Whether a visit's Clinical tab shows its stages.
inline bool clinicalStagesShown(QWidget& window) { return shows(window, "orv::ClinicalStagesView"); }

// The classes of the window's shown widgets with their counts, to say what
// was there when a bench gave up.
inline void printShown(QWidget& window)
{
    QMap<QString, int> counts;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (w->isVisible())
            ++counts[QString::fromLatin1(w->metaObject()->className())];
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        std::fprintf(stderr, "  %s \u00d7%d\n", qPrintable(it.key()), it.value());
}

// Lets the event loop run for the time: animations end, requests settle.
inline void settle(std::chrono::milliseconds time)
{
    spinUntil([] { return false; }, time);
}

// Notes the first paint, from arm() on, of a widget the test accepts, and
// the time the event loop turned after it (the frame it was painted in
// flushed). It watches the paint events themselves: a frame requested
// while the page is ready may still paint before its widgets are laid out,
// and a widget that never paints is never counted.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(std::function<bool(QWidget&)> accepts) : accepts_(std::move(accepts))
    {
        qApp->installEventFilter(this);
    }
    ~FrameWatch() override { qApp->removeEventFilter(this); }

    void arm()
    {
        armed_ = true;
        seen_ = false;
        paintedNs_ = 0;
    }
    bool painted() const { return paintedNs_ != 0; }
    qint64 paintedNs() const { return paintedNs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !armed_ || seen_ || !watched->isWidgetType()
            || !accepts_(*static_cast<QWidget*>(watched)))
            return false;
        seen_ = true;
        QTimer::singleShot(0, this, [this] {
            paintedNs_ = steadyNowNs();
            armed_ = false;
        });
        return false;
    }

private:
    std::function<bool(QWidget&)> accepts_;
    bool armed_ = false;
    bool seen_ = false;
    qint64 paintedNs_ = 0;
};

} // namespace orv::bench
