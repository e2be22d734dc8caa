#include "app/startup.h"

#include "app/app_router.h"
#include "app/injection.h"
#include "app/local_route_switch.h"
#include "app/process_hooks.h"
#include "app/root_window.h"
#include "app/session_pages.h"
#include "app/shell_composition.h"
#include "core/auth/auth_local_data_source.h"
#include "core/config/build_config.h"
#include "core/di/service_locator.h"
#include "core/platform/url_launcher.h"
#include "core/l10n/app_localizations.h"
#include "core/locale/locale_cubit.h"
#include "core/logging/app_log.h"
#include "core/logging/logger.h"
#include "core/navigation/page_registry.h"
#include "core/platform/connectivity_monitor.h"
#include "core/platform/platform_info.h"
#include "core/platform/preference_store.h"
#include "core/platform/secure_store.h"
#include "core/router/nav_log_observer.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/motion.h"
#include "core/theme/theme_cubit.h"
#include "core/time/clock.h"
#include "core/util/app_version.h"
#include "core/widgets/stray_wheel_guard.h"
#include "features/contacts/contacts_registration.h"
#include "features/patients/patients_registration.h"
#include "features/clinic_members/clinic_members_page_registration.h"
#include "features/clinic_roles/clinic_roles_page_registration.h"
#include "features/conversations/conversations_page_registration.h"
#include "features/clinical_settings/clinical_settings_registration.h"
#include "features/active_visit/active_visit_registration.h"
#include "features/diagnostics/diagnostics_registration.h"
#include "features/notifications/notifications_registration.h"
#include "features/medical_reports/medical_reports_registration.h"
#include "features/queue/queue_page_registration.h"
#include "features/reservations/reservations_registration.h"
#include "features/payments/payments_registration.h"
#include "features/settings/settings_registration.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QStandardPaths>

#include <stdexcept>

namespace orv {

AppSession::AppSession() = default;
AppSession::~AppSession()
{
    // The user's channel is let go first, while the window that shows its
    // arrivals still exists.
    if (closeNotifications)
        closeNotifications();
}

namespace {

QWidget* placeholderPage(const QString& pageName)
{
    auto* label = new QLabel(AppLocalizations::of(QLocale()).appPlaceholderPage());
    label->setObjectName(pageName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

void providePages(ServiceLocator& s, LocaleCubit& locale, ThemeCubit& theme)
{
    auto pages = s.get<PageRegistry>();
    pages->setPlaceholder(placeholderPage);
    provideShellPage(s, theme);
    provideSessionPages(s, &locale);
    providePaymentPages(s);
    provideReservationPages(s);
    provideQueuePages(s);
    providePatientsPages(s);
    provideSettingsPage(s, locale, theme);
    provideDiagnosticsPage(s);
    provideClinicMembersPage(s);
    provideClinicRolesPage(s);
    {
        auto* environment = s.get<SessionEnvironment>().get();
        provideConversationPages(s, {.clock = environment->clock,
                                     .timers = environment->timers,
                                     .help = {supportPhoneNumberSetting(), clickToChatUrlSetting(),
                                              s.get<UrlLauncher>().get(), environment->timers}});
    }
    provideMedicalReportPages(s);
    provideContactPages(s);
    provideClinicalSettingsPage(s);
    provideActiveVisitPages(s);
}

void showRoot(AppSession& session)
{
    auto& s = serviceLocator();
    auto status = s.get<AuthStatusNotifier>();
    auto pages = s.get<PageRegistry>();
    static NavLogObserver navLog;
    // The window is made before the router, so the first page is built
    // inside it rather than moved there.
    TimerSource& timers = *s.get<SessionEnvironment>()->timers;
    session.window = std::make_unique<RootWindow>(
        *session.locale, *session.theme,
        [&s, &timers](QWidget* routes) { return withNotificationToasts(routes, s, timers); }, timers);
    session.router = buildWindowsRouter({[status] { return status->isAuthenticated(); },
                                         status.get(),
                                         &s.get<ClinicPreferencesService>()->revision(),
                                         pages.get(),
                                         {&navLog},
                                         true,
                                         session.window->pageColumn()});
    session.lifecycle = std::make_unique<LifecycleLogger>();
    session.window->attach(*session.router);
    openRouteFromEnvironment(*session.router);
    session.window->show();
}

void setUpLookAndPages(AppSession& session)
{
    auto& s = serviceLocator();
    auto preferences = s.get<PreferenceStore>();
    session.locale = std::make_shared<LocaleCubit>(*preferences);
    session.theme = std::make_shared<ThemeCubit>(*preferences);
    Motion::followPlatform();
    awaitEarlyLoads();
    applyRootLook(*session.locale, *session.theme);
    installStrayWheelGuard(*QCoreApplication::instance());
    providePages(s, *session.locale, *session.theme);
}

AppLogEnvironment sessionLogEnvironment(ServiceLocator& locator)
{
    return {
        [] { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); },
        [] { return SettingsPreferenceStore(preferenceFilePath()).getBool(AppLog::kVerboseKey); },
        [&locator](bool on) -> QCoro::Task<bool> {
            co_return locator.get<PreferenceStore>()->setBool(AppLog::kVerboseKey, on).has_value();
        },
        // The log starts before the container: it follows the process's
        // time, which becomes the session environment's once that is made.
        nullptr,
        {},
        {},
    };
}

QCoro::Task<> startUp(AppSession& session)
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    try {
        // The token is read first of all; its thread starts while the log
        // and the services are set up (the keychain began connecting before
        // the application object, in prepareProcess).
        KeychainSecureStore::startThread();
        AppLog::init(sessionLogEnvironment(serviceLocator()));
        AppLog::writeSessionHeader(AppVersion::load());
        configureInjection();
        auto& s = serviceLocator();

        // The keychain answers on a thread of its own; meanwhile the look,
        // which needs no session, is applied.
        auto storedToken = s.get<AuthLocalDataSource>()->readToken();
        setUpLookAndPages(session);
        // Its platform backend takes a few milliseconds to load; the channels
        // made after the token need it.
        s.get<ConnectivityMonitor>();

        auto status = s.get<AuthStatusNotifier>();
        // A stored token is checked by the first request; an empty one is no
        // session. A keychain that cannot answer (twice) is shown as a failed
        // start, and the tokens stay for the next one.
        const StoredToken token = co_await storedToken;
        if (token.isFailed())
            throw std::runtime_error("token store unreadable (" + token.failure().code.toStdString() + ')');
        if (token.isPresent())
            status->setAuthenticated();
        QObject::connect(status.get(), &ObservableBase::changed, status.get(), [st = status.get()] {
            Logger(QStringLiteral("Auth")).info(st->isAuthenticated() ? QStringLiteral("authenticated")
                                                                     : QStringLiteral("unauthenticated"));
        });
        session.closeNotifications = startNotifications(s);
        Logger(QStringLiteral("App")).info(QStringLiteral("startup complete, launching UI (")
                                           + QString::number(stopwatch.elapsed()) + QStringLiteral("ms)"));
        showRoot(session);
    } catch (...) {
        Logger(QStringLiteral("Zone")).severe(QStringLiteral("zone-level uncaught"), describeCurrentException());
        auto* view = makeStartupErrorView();
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->show();
    }
    co_return;
}

int runUntilQuit()
{
    int code = 0;
    {
        AppSession session;
        startUp(session);
        code = QApplication::exec();
    }
    serviceLocator().clear();
    return code;
}

} // namespace orv
