/*
 * Runs the client in-process against a fake HTTP service and lets a test drive it by mouse clicks.
 * SetUp starts the service, stores a signed-in token pair and fills the process-wide service
 * locator; openClient then builds a window and router on top of it, and closeClient takes them
 * down so that one test can open several clients in turn. The screen helpers need an open client,
 * and eachScreen visits the visit's tabs only if a visit is the current page, as showEverything
 * leaves it. Steps end in settle, which watches the service's request count.
 */
#pragma once
// The signed-in client for a suite test: the real container, router and
// pages against the local test service with its demo data, on virtual time,
// in a window of a chosen size, language and theme, and a walk over every
// screen of the shell and of a visit.
#include "app/app_router.h"
#include "app/injection.h"
#include "app/root_window.h"
#include "app/session_pages.h"
#include "app/startup.h"

#include "core/analytics/analytics_service.h"
#include "core/locale/locale_cubit.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/page_registry.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/theme_cubit.h"
#include "core/widgets/navigator.h"
#include "core/widgets/windows/app_sidebar.h"
#include "core/widgets/windows/app_sidebar_v2.h"
#include "core/widgets/windows/sidebar_parts.h"
#include "features/active_visit/presentation/widgets/workspace_column/tab_bar.h"
#include "features/active_visit/presentation/widgets/workspace_column/workspace_column.h"
#include "features/queue/presentation/pages/queue_visit_door.h"
#include "features/queue/presentation/widgets/queue_card_v2.h"

#include "demo_accounts.h"
#include "demo_service.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace orv::test {

class SignedInShell : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Set before any service is built, so that files placed by these variables land in the
        // temporary folder and not in the user's own.
        for (const char* key : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
            qputenv(key, home.filePath(QString::fromLatin1(key)).toUtf8());
        Motion::setEnabled(false);
        // The demo day is the virtual clock's local date, the same clock the client gets below, so
        // both agree on what today is.
        demo.addDemoData(time.now().toLocalTime().date());
        ASSERT_TRUE(service.listen());
        const fake::TokenPair pair = session.signIn(QString::fromLatin1(fake::kDemoOneClinicPhone));
        auto& s = serviceLocator();
        registerServices(s);
        s.registerLazySingleton<SecureStore>([this](ServiceLocator&) { return secrets; });
        s.registerLazySingleton<PreferenceStore>([this](ServiceLocator&) { return preferences; });
        s.registerLazySingleton<AnalyticsService>(
            [](ServiceLocator&) { return std::make_shared<NoopAnalyticsService>(); });
        // Built on first lookup, by which time the service is listening and its port is known.
        // Timers and clock are the fixture's one virtual time, which the fake service shares.
        s.registerLazySingleton<SessionEnvironment>([this](ServiceLocator&) {
            return std::make_shared<SessionEnvironment>(
                SessionEnvironment{.api = HttpClientOptions{service.baseUrl(), std::chrono::seconds(30), std::chrono::seconds(30), std::chrono::seconds(30)},
                                   .timers = &time,
                                   .clock = &time,
                                   .hosts = ApiHosts{.webSocket = QStringLiteral("ws://127.0.0.1:%1").arg(service.port())}});
        });
        connectClinicalEntryPoints(s);
        // Store and tokens are parameters taken by value, not captures: a coroutine keeps its
        // parameters in its own frame, so they stay valid while a write is suspended.
        auto writing = [](std::shared_ptr<MemorySecureStore> store, fake::TokenPair tokens) -> QCoro::Task<> {
            auto access = store->write(QStringLiteral("auth_token"), tokens.accessToken);
            co_await std::move(access);
            auto refresh = store->write(QStringLiteral("refresh_token"), tokens.refreshToken);
            co_await std::move(refresh);
        };
        auto written = writing(secrets, pair);
        ASSERT_TRUE(QTest::qWaitFor([&] { return written.isReady(); }, 5000));
        locale = std::make_shared<LocaleCubit>(*preferences);
        theme = std::make_shared<ThemeCubit>(*preferences);
        providePages(s, *locale, *theme);
        // Comes last, once the tokens are stored and the pages provided, so whatever reacts to the
        // sign-in finds both.
        s.get<AuthStatusNotifier>()->setAuthenticated();
    }

    // GoogleTest runs this even when an assertion stopped SetUp early, so each step has to cope
    // with members still null. The client closes before the locator is cleared because its router
    // holds plain pointers to services from there. Clearing also drops the factories that captured
    // this fixture. Language, theme and motion are process-wide and are put back for the next
    // test.
    void TearDown() override
    {
        closeClient();
        serviceLocator().clear();
        language(QLocale(QLocale::English));
        Motion::setEnabled(true);
    }

    // As the Settings tab switches: the cubits, then the look of the application.
    void language(const QLocale& to, bool dark = false)
    {
        if (locale)
            locale->setLocale(to);
        if (theme)
            theme->setDark(dark);
        // Without both cubits, as after a SetUp that stopped early, the light theme is applied
        // directly.
        if (locale && theme)
            applyRootLook(*locale, *theme);
        else
            AppTheme::apply(AppTheme::lightTheme(to), qApp);
        settle();
    }

    // Until nothing more is asked of the service for a while.
    void settle()
    {
        // No count equals -1, so the first pass never counts as quiet. Eight unchanged passes in a
        // row end the wait, about 40 ms in all, and a new request starts the count again: totals
        // 3, 3, 5, 5 give quiet 0, 1, 0, 1. After 400 passes, about two seconds, it returns
        // without failing.
        qsizetype seen = -1;
        int quiet = 0;
        for (int i = 0; i < 400 && quiet < 8; ++i) {
            QTest::qWait(5);
            // What waits for no time at all (a channel's first connect).
            time.flush();
            const qsizetype now = service.requests().size();
            quiet = now == seen ? quiet + 1 : 0;
            seen = now;
        }
    }

    // The client on its home shell (on the sign-in screen once signed out),
    // in the language and theme, in a window of that size.
    void openClient(const QLocale& in, bool dark = false, QSize size = QSize(1280, 800))
    {
        language(in, dark);
        window = std::make_unique<QWidget>();
        window->setObjectName(QStringLiteral("clientWindow"));
        window->resize(size);
        auto* column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto& s = serviceLocator();
        router = buildWindowsRouter({[] { return serviceLocator().get<AuthStatusNotifier>()->isAuthenticated(); },
                                     s.get<AuthStatusNotifier>().get(),
                                     &s.get<ClinicPreferencesService>()->revision(), s.get<PageRegistry>().get(),
                                     {}, false, window.get()});
        column->addWidget(router->host());
        RootNavigator::set(router.get(), window.get());
        window->show();
        const bool signedIn = s.get<AuthStatusNotifier>()->isAuthenticated();
        // Signed in, the page must be the home host with its shell built; signed out, any current
        // page will do. A failure here leaves only this function, and the caller carries on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return signedIn ? shell() != nullptr : router->currentPage() != nullptr; }, 10000))
            << "at " << router->location().toStdString();
        settle();
    }

    // The navigator lets go of its plain pointers first, then the router goes before the window it
    // was given. Widgets released through deleteLater are destroyed at once, so none lingers into
    // the next client. A second call does no harm, which TearDown relies on after a test has
    // closed its own client.
    void closeClient()
    {
        RootNavigator::set(nullptr, nullptr);
        router.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Null while another page, such as a visit, is on top; openClient polls it, but showTab and
    // openVisit use it unchecked and so need the home shell in front.
    AppSidebarV2* shell() const
    {
        auto* home = router ? qobject_cast<HomeHost*>(router->currentPage()) : nullptr;
        return home ? qobject_cast<AppSidebarV2*>(home->shell()) : nullptr;
    }

    // One request a line, for failure messages; the question mark is there even when the query is
    // empty.
    QString asked() const
    {
        QStringList out;
        for (const auto& r : service.requests())
            out << r.method + u' ' + r.path + u'?' + r.query;
        return out.join(u'\n');
    }

    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    void showTab(int index)
    {
        tap(shell()->sidebar()->tabTile(index));
        settle();
    }

    // The visit of the day's patient being seen, opened as the queue opens it.
    void openVisit()
    {
        auto* queue = shell()->page(ShellTab::queue);
        QueueCardV2* seen = nullptr;
        // Only an entry in progress with a patient record qualifies, and if several do, the last
        // one found is opened.
        for (auto* card : queue->findChildren<QueueCardV2*>())
            if (card->entry().state == QueueEntryState::inProgress && card->entry().patientId)
                seen = card;
        ASSERT_NE(seen, nullptr) << "no patient is being seen; asked:\n" << asked().toStdString();
        router->push(AppRoutes::activeVisitPath(seen->entry().id), std::any(queueVisitSeed(seen->entry())));
        ASSERT_TRUE(QTest::qWaitFor([&] { return workspace() != nullptr; }, 10000));
        settle();
    }

    // Null when the current page has no workspace, which is how eachScreen tells whether a visit
    // is open.
    WorkspaceColumn* workspace() const
    {
        QWidget* page = router->currentPage();
        return page ? page->findChild<WorkspaceColumn*>() : nullptr;
    }

    // Shows every screen in turn (the visit's tabs, then, back on the shell,
    // each tab and the notifications panel) and hands each to `look` by name.
    void eachScreen(const std::function<void(const QString& screen)>& look)
    {
        if (WorkspaceColumn* column = workspace()) {
            for (WorkspaceTabItem* item : column->tabBar()->items()) {
                tap(item);
                settle();
                look(QStringLiteral("visit, tab %1").arg(visitTabName(item->tab())));
            }
            // Leaves the visit, because the tab clicks below need the shell as the current page.
            router->pop();
            settle();
        }
        for (int i = 0; i < shellTabCount; ++i) {
            showTab(i);
            look(QStringLiteral("shell, tab %1").arg(i));
        }
        tap(shell()->sidebar()->notificationBell());
        settle();
        look(QStringLiteral("notifications"));
    }

    // Every tab shown once, then a visit with each of its tabs.
    void showEverything()
    {
        // Showing each tab beforehand means a later language switch meets screens that already
        // exist, rather than ones first built in the new language.
        for (int i = 0; i < shellTabCount; ++i)
            showTab(i);
        showTab(0);
        openVisit();
        for (WorkspaceTabItem* item : workspace()->tabBar()->items()) {
            tap(item);
            settle();
        }
    }

    // Order matters: the service takes the time, the session takes both, and the demo takes all
    // three, so each must be declared after what it refers to.
    QTemporaryDir home;
    VirtualTime time;
    fake::FakeService service{time};
    fake::FakeSession session{service, time};
    fake::DemoService demo{service, session, time};
    std::shared_ptr<MemorySecureStore> secrets = std::make_shared<MemorySecureStore>();
    std::shared_ptr<MemoryPreferenceStore> preferences = std::make_shared<MemoryPreferenceStore>();
    std::shared_ptr<LocaleCubit> locale;
    std::shared_ptr<ThemeCubit> theme;
    std::unique_ptr<QWidget> window;
    // Declared after the window so that it is destroyed first, the same order closeClient keeps.
    std::unique_ptr<AppRouter> router;
};

} // namespace orv::test
