#include "app/session_pages.h"

#include "features/account/account_registration.h"

#include "core/config/build_config.h"
#include "core/locale/locale_cubit.h"
#include "core/navigation/page_registry.h"
#include "core/router/app_router.h"
#include "core/services/auth_status_notifier.h"
#include "core/platform/url_launcher.h"
#include "core/widgets/navigator.h"
#include "core/widgets/shared_controls.h"
#include "features/auth/presentation/entry/auth_bloc.h"
#include "core/contact/help_support_sheet.h"
#include "features/auth/presentation/pages/login_page.h"

namespace orv {

void provideSessionPages(ServiceLocator& s, LocaleCubit* locale)
{
    auto pages = s.get<PageRegistry>();
    ServiceLocator* locator = &s;
    pages->provide(QStringLiteral("LoginPage"), [locator, locale](const PageRegistry::Args& args) -> QWidget* {
        const auto env = locator->get<SessionEnvironment>();
        auto* timers = env->timers;
        auto* page = new LoginPage(locator->get<AuthBloc>(), *timers, *env->clock, args.parent);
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
    provideAccountPages(s);
}

} // namespace orv
