#include "app/session_pages.h"

#include "core/analytics/analytics_service.h"
#include "core/navigation/page_registry.h"
#include "core/router/app_router.h"
#include "core/services/clinic_preferences_service.h"
#include "core/widgets/navigator.h"
#include "features/account/presentation/bloc/account_bloc.h"
#include "features/account/presentation/windows/account_loading_page.h"
#include "features/account/presentation/windows/clinic_picker_page.h"
#include "features/auth/presentation/bloc/auth_bloc.h"
#include "features/auth/presentation/windows/login_page.h"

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

void provideSessionPages(ServiceLocator& s)
{
    auto pages = s.get<PageRegistry>();
    ServiceLocator* locator = &s;
    pages->provide(QStringLiteral("LoginPage"), [locator](const PageRegistry::Args&) -> QWidget* {
        return new LoginPage(locator->get<AuthBloc>(), *locator->get<SessionEnvironment>()->timers);
    });
    pages->provide(QStringLiteral("AccountLoadingPage"), [locator](const PageRegistry::Args&) -> QWidget* {
        return new AccountLoadingPage(locator->get<AccountBloc>(), locator->get<ClinicPreferencesService>(),
                                      locator->get<AnalyticsService>(), rootNavigation());
    });
    pages->provide(QStringLiteral("ClinicPickerPage"), [locator](const PageRegistry::Args& args) -> QWidget* {
        // No list passed along gives an empty one.
        QList<Clinic> clinics;
        if (const auto* list = std::any_cast<QList<Clinic>>(&args.route.extra))
            clinics = *list;
        const auto env = locator->get<SessionEnvironment>();
        return new ClinicPickerPage(locator->get<AccountBloc>(), locator->get<ClinicPreferencesService>(),
                                    locator->get<AnalyticsService>(), rootNavigation(), clinics, *env->clock,
                                    *env->timers);
    });
}

} // namespace orv
