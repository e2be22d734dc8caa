/*
 * Fills the container with factories for the app-wide services, then ties process-wide time and
 * the clinical entry points to it. The factories here look up their dependencies when they run, so
 * one may be registered before the services it needs, but registration has to finish before
 * configureInjection makes its own lookup. Several services take their dependencies by reference;
 * where a factory must keep those alive itself, the shared pointer's deleter carries them.
 */
#include "app/injection.h"
#include "app/session_pages.h"

#include "core/analytics/analytics_identity.h"
#include "core/analytics/analytics_service.h"
#include "core/analytics/posthog_rest_analytics_service.h"
#include "core/attachments/cached_image_loader.h"
#include "core/config/build_config.h"
#include "core/navigation/page_registry.h"
#include "core/network/ws_channel_factory.h"
#include "core/time/process_time.h"
#include "core/time/random_source.h"
#include "core/util/app_version.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/connectivity_monitor.h"
#include "core/platform/os_shell.h"
#include "core/platform/platform_info.h"
#include "core/platform/preference_store.h"
#include "core/platform/process_launcher.h"
#include "core/platform/secure_store.h"
#include "core/platform/url_launcher.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/services/device_info_service.h"
#include "features/account/account_registration.h"
#include "features/active_visit/active_visit_registration.h"
#include "features/auth/auth_registration.h"
#include "features/catalogue/catalogue_registration.h"
#include "features/chief_complaints/chief_complaints_registration.h"
#include "features/clinic_members/clinic_members_registration.h"
#include "features/clinic_roles/clinic_roles_registration.h"
#include "features/clinical/clinical_registration.h"
#include "features/clinical_settings/clinical_settings_registration.h"
#include "features/contacts/contacts_registration.h"
#include "features/conversations/conversations_registration.h"
#include "features/lab_referrals/lab_referrals_registration.h"
#include "features/medical_reports/medical_reports_registration.h"
#include "features/medicine/medicine_registration.h"
#include "features/notifications/notifications_registration.h"
#include "features/patients/patients_registration.h"
#include "features/prescribing/prescribing_registration.h"
#include "features/payments/payments_registration.h"
#include "features/queue/queue_registration.h"
#include "features/referrals/referrals_registration.h"
#include "features/reservations/reservations_registration.h"
#include "features/visit_notes/visit_notes_registration.h"

#include <QDir>
#include <QStandardPaths>

namespace orv {

namespace {
template <typename T, typename... Deps>
void single(ServiceLocator& s)
{
    // Deps are listed in the order of T's constructor parameters: single<ClinicPreferencesService,
    // PreferenceStore>(s) makes a ClinicPreferencesService from *l.get<PreferenceStore>(). The
    // service gets plain references and no share of ownership, so this suits dependencies that the
    // container itself keeps for as long as the service is used.
    s.registerLazySingleton<T>([](ServiceLocator& l) { return std::make_shared<T>(*l.get<Deps>()...); });
}
} // namespace

void registerShellServices(ServiceLocator& s)
{
    s.registerLazySingleton<PlatformInfo>([](ServiceLocator&) { return std::make_shared<SystemPlatformInfo>(); });
    s.registerLazySingleton<PreferenceStore>([](ServiceLocator&) {
        return std::make_shared<SettingsPreferenceStore>(preferenceFilePath());
    });
    s.registerLazySingleton<SecureStore>([](ServiceLocator&) {
        return std::make_shared<KeychainSecureStore>(QStringLiteral("Orvessa"));
    });
    s.registerLazySingleton<UrlLauncher>([](ServiceLocator&) { return std::make_shared<DesktopUrlLauncher>(); });
    s.registerLazySingleton<ProcessLauncher>([](ServiceLocator&) { return std::make_shared<QtProcessLauncher>(); });
    s.registerLazySingleton<OsShell>([](ServiceLocator& l) -> std::shared_ptr<OsShell> {
        // The shell keeps a reference: the launcher lives as long as the shell.
#ifdef Q_OS_WIN
        auto launcher = l.get<ProcessLauncher>();
        // The captured launcher is never used in the deleter's body; the capture alone holds a
        // share of it. The shell is deleted while that share still exists, so its reference stays
        // valid through its destructor.
        return std::shared_ptr<OsShell>(new WindowsOsShell(*launcher), [launcher](OsShell* p) { delete p; });
#else
        auto launcher = l.get<UrlLauncher>();
        return std::shared_ptr<OsShell>(new PortableOsShell(*launcher), [launcher](OsShell* p) { delete p; });
#endif
    });
    s.registerLazySingleton<ConnectivityMonitor>([](ServiceLocator&) {
        return std::make_shared<NetworkInformationMonitor>();
    });
    s.registerLazySingleton<AppLifecycle>([](ServiceLocator&) { return std::make_shared<QtAppLifecycle>(); });
    s.registerLazySingleton<WsChannelFactory>([](ServiceLocator& l) {
        return std::make_shared<WsChannelFactory>(*l.get<SessionEnvironment>()->timers);
    });
    // The process's one picture cache, which the attachment viewers share.
    s.registerLazySingleton<CachedImageLoader>([](ServiceLocator&) {
        // The empty deleter leaves the loader alone when the container lets go: the object belongs
        // to sharedCachedImageLoader(), and this pointer only makes it reachable by lookup.
        return std::shared_ptr<CachedImageLoader>(&sharedCachedImageLoader(), [](CachedImageLoader*) {});
    });

    s.registerLazySingleton<AuthStatusNotifier>([](ServiceLocator&) { return std::make_shared<AuthStatusNotifier>(); });
    single<ClinicPreferencesService, PreferenceStore>(s);
    s.registerLazySingleton<AnalyticsService>([](ServiceLocator& l) -> std::shared_ptr<AnalyticsService> {
        // The setting is read once, when the service is first looked up, and decides the instance
        // for the container's lifetime. When analytics is off, neither the preference store nor
        // the session environment is looked up for it.
        if (!analyticsEnabledSetting())
            return std::make_shared<NoopAnalyticsService>();
        auto prefs = l.get<PreferenceStore>();
        const auto env = l.get<SessionEnvironment>();
        auto service = new PosthogRestAnalyticsService(AnalyticsIdentity(*prefs, *env->random),
                                                       PosthogSettings::fromBuild(AppVersion::load()), *env->timers,
                                                       *env->clock);
        // The service was built on references into prefs and env, so its deleter holds both until
        // the service is gone.
        return std::shared_ptr<AnalyticsService>(service, [prefs, env](AnalyticsService* p) { delete p; });
    });
    single<DeviceInfoService, PlatformInfo>(s);
}

// The registry starts out empty. Functions such as provideContactPages look it up at once to add
// their page, so they can run only after this registration.
void registerPages(ServiceLocator& s)
{
    s.registerLazySingleton<PageRegistry>([](ServiceLocator&) { return std::make_shared<PageRegistry>(); });
}

// Registration order does not have to follow dependencies: the shell services come first although
// their WsChannelFactory and AnalyticsService factories ask for SessionEnvironment, which that
// function does not register. Those lookups wait until the service is first wanted.
void registerServices(ServiceLocator& s)
{
    registerShellServices(s);
    registerSessionServices(s);
    registerAuthServices(s);
    registerAccountServices(s);
    registerClinicalServices(s);
    registerPrintServices(s);
    registerClinicRolesServices(s);
    registerClinicalSettingsServices(s);
    registerClinicMembersServices(s);
    registerReservationServices(s);
    registerQueueServices(s);
    registerCatalogueServices(s);
    registerChiefComplaintServices(s);
    registerPatientServices(s);
    registerContactServices(s);
    registerReferralServices(s);
    registerVisitNoteServices(s);
    registerPrescribingServices(s);
    registerActiveVisitServices(s);
    registerVisitTabHosts(s);
    registerMedicineServices(s);
    registerLabReferralServices(s);
    registerMedicalReportServices(s);
    registerConversationServices(s);
    registerNotificationServices(s);
    registerPaymentServices(s);
    registerPages(s);
}

QString preferenceFilePath()
{
    // Qt derives this folder from the application and organization names, so both must be set
    // before the preference store is first looked up, or the file lands in another folder. The
    // folder is created here because it may not exist on a first run.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("preferences.ini"));
}

void configureInjection()
{
    registerServices(serviceLocator());
    // The process-wide pieces no registration builds run on the session's time too.
    const auto env = serviceLocator().get<SessionEnvironment>();
    // Needs the registrations above, since the clock and timers come from the container's
    // SessionEnvironment. They are passed on from that one instance, so process-wide code and the
    // services built on it share the same time.
    installProcessTime(*env->clock, *env->timers);
    connectClinicalEntryPoints(serviceLocator());
    connectClinicalEditors(serviceLocator());
}

} // namespace orv
