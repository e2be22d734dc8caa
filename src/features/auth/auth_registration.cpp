/*
 * Connects sign-in to the service container and the page registry. registerAuthServices sets up
 * the chain from token storage and HTTP calls through the repository and use cases to AuthBloc.
 * provideAuthPages registers a builder that fetches the bloc and its helpers from the container
 * each time a login page is requested, so the services must be registered by then.
 */
#include "features/auth/auth_registration.h"

#include "features/auth/data/datasources/auth_local_data_source_impl.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/domain/usecases/auth_use_cases.h"
#include "features/auth/presentation/entry/auth_bloc.h"
#include "features/auth/presentation/pages/login_page.h"

#include "core/analytics/analytics_service.h"
#include "core/auth/api_client.h"
#include "core/auth/session_exit.h"
#include "core/config/build_config.h"
#include "core/contact/help_support_sheet.h"
#include "core/di/registration.h"
#include "core/locale/locale_cubit.h"
#include "core/navigation/page_registry.h"
#include "core/platform/secure_store.h"
#include "core/platform/url_launcher.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/device_info_service.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "core/widgets/shared_controls.h"

namespace orv {

void registerAuthServices(ServiceLocator& s)
{
    registerLazyOf<AuthLocalDataSource, AuthLocalDataSourceImpl, SecureStore>(s);
    // Written out because the constructor takes the HTTP client by reference out of ApiClient. The
    // data source keeps only a pointer to it, so the client has to live at least as long.
    s.registerLazySingleton<AuthRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<AuthRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<AuthRepository, AuthRepositoryImpl, AuthRemoteDataSource, AuthLocalDataSource, SessionExit,
                   AuthStatusNotifier, DeviceInfoService>(s);
    registerUseCases<AuthRepository, LogoutUseCase, RequestLoginOtpUseCase, VerifyLoginOtpUseCase>(s);
    // A factory rather than a lazy singleton, so a new login page starts with a bloc of its own.
    s.registerFactory<AuthBloc>([](ServiceLocator& l) {
        return std::make_shared<AuthBloc>(l.get<RequestLoginOtpUseCase>(), l.get<VerifyLoginOtpUseCase>(),
                                          l.get<LogoutUseCase>(), l.get<AuthStatusNotifier>(), l.get<AnalyticsService>(),
                                          *l.get<TimerSource>());
    });
}

void provideAuthPages(ServiceLocator& s, LocaleCubit* locale)
{
    // The builder runs after this function has returned, so it captures plain pointers; the
    // container and the language state must outlive it.
    ServiceLocator* locator = &s;
    s.get<PageRegistry>()->provide(QStringLiteral("LoginPage"), [locator, locale](const PageRegistry::Args& args) -> QWidget* {
        // The environment's own, kept by the container for good.
        TimerSource* timers = locator->get<TimerSource>().get();
        auto* page = new LoginPage(locator->get<AuthBloc>(), *timers, *locator->get<Clock>(), args.parent);
        if (locator->get<AuthStatusNotifier>()->takeSessionEnded())
            page->showSessionEnded();
        if (locale) {
            // The launcher goes in as a raw pointer as well and relies on the container to keep it
            // alive.
            const HelpSupportDeps help{supportPhoneNumberSetting(), clickToChatUrlSetting(),
                                       locator->get<UrlLauncher>().get(), timers};
            page->setTopControls(new LanguagePill(*locale, page->topBar()),
                                 new HelpSupportIconButton(44, help, page->topBar()));
            page->setCornerButton(new DiagnosticsCornerButton(page));
        }
        return page;
    });
}

} // namespace orv
