#include "app/session_pages.h"

#include "core/analytics/analytics_service.h"
#include "core/config/build_config.h"
#include "core/locale/locale_cubit.h"
#include "core/navigation/page_registry.h"
#include "core/router/app_router.h"
#include "core/services/auth_status_notifier.h"
#include "core/services/clinic_preferences_service.h"
#include "core/platform/url_launcher.h"
#include "core/widgets/navigator.h"
#include "core/widgets/shared_controls.h"
#include "features/account/presentation/entry/account_bloc.h"
#include "features/account/presentation/pages/account_loading_page.h"
#include "features/account/presentation/pages/clinic_picker_page.h"
#include "features/auth/presentation/entry/auth_bloc.h"
#include "core/contact/help_support_sheet.h"
#include "features/auth/presentation/pages/login_page.h"

namespace orv {

namespace {
PageNavigation rootNavigation()
{
    return {
        [](const QString& location, std::any extra) {
            if (auto* r = RootNavigator::router())
                r->go(location, std::move(extra));
        },
        [] { return RootNavigator::router() && RootNavigator::router()->canPop(); },
        [] {
            if (auto* r = RootNavigator::router())
                r->pop();
        },
    };
}
} // namespace

void provideSessionPages(ServiceLocator& s, LocaleCubit* locale)
{
    auto pages = s.get<PageRegistry>();
    ServiceLocator* locator = &s;
    pages->provide(QStringLiteral("LoginPage"), [locator, locale](const PageRegistry::Args& args) -> QWidget* {
        auto* timers = locator->get<SessionEnvironment>()->timers;
        auto* page = new LoginPage(locator->get<AuthBloc>(), *timers, args.parent);
        if (locator->get<AuthStatusNotifier>()->takeSessionEnded())
            page->showSessionEnded();
        if (locale) {
            const HelpSupportDeps help{supportPhoneNumberSetting(), clickToChatUrlSetting(),
                                       locator->get<UrlLauncher>().get(), timers};
            page->setTopControls(new LanguagePill(*locale, page->topBar()),
                                 new HelpSupportIconButton(44, help, page->topBar()));
            page->setCornerButton(new DiagnosticsCornerButton(page));
        }
        return page;
    });
    pages->provide(QStringLiteral("AccountLoadingPage"), [locator](const PageRegistry::Args& args) -> QWidget* {
        return new AccountLoadingPage(locator->get<AccountBloc>(), locator->get<ClinicPreferencesService>(),
                                      locator->get<AnalyticsService>(), rootNavigation(), args.parent);
    });
    pages->provide(QStringLiteral("ClinicPickerPage"), [locator](const PageRegistry::Args& args) -> QWidget* {
        // No list passed along gives an empty one.
        QList<Clinic> clinics;
        if (const auto* list = std::any_cast<QList<Clinic>>(&args.route.extra))
            clinics = *list;
        const auto env = locator->get<SessionEnvironment>();
        auto* page = new ClinicPickerPage(locator->get<AccountBloc>(), locator->get<ClinicPreferencesService>(),
                                          locator->get<AnalyticsService>(), rootNavigation(), clinics, *env->clock,
                                          *env->timers, args.parent);
        // Only the notice that access to the clinic changed opens it without
        // a list: the account loaded at sign-in may still offer the clinic
        // withdrawn, and its rights elsewhere may have moved too.
        if (!args.route.extra.has_value())
            page->reloadAccount();
        return page;
    });
}

} // namespace orv
