/*
 * Wires the account feature into the service locator and the page registry. The services form a
 * chain, each built from the one before: remote source, repository, use case, state holder. The
 * pages are registered as builders that fetch their services from the locator when a page is
 * built, and both pages talk to the account through AccountBloc.
 */
#include "features/account/account_registration.h"

#include "features/account/data/datasources/account_remote_data_source.h"
#include "features/account/data/repositories/account_repository_impl.h"
#include "features/account/domain/usecases/get_account_use_case.h"
#include "features/account/presentation/entry/account_bloc.h"
#include "features/account/presentation/pages/account_loading_page.h"
#include "features/account/presentation/pages/clinic_picker_page.h"

#include "core/analytics/analytics_service.h"
#include "core/auth/api_client.h"
#include "core/di/registration.h"
#include "core/navigation/page_registry.h"
#include "core/router/app_router.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "core/widgets/navigator.h"

namespace orv {

namespace {
// The callbacks look the router up on each call instead of keeping a pointer to it. While there is
// no router, go and pop do nothing and canPop answers false.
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

void registerAccountServices(ServiceLocator& s)
{
    s.registerLazySingleton<AccountRemoteDataSource>([](ServiceLocator& l) {
        // The source keeps a plain pointer to this HTTP client, so the client must outlive it.
        return std::make_shared<AccountRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<AccountRepository, AccountRepositoryImpl, AccountRemoteDataSource>(s);
    registerUseCase<GetAccountUseCase, AccountRepository>(s);
    registerLazyOf<AccountBloc, AccountBloc, GetAccountUseCase, AnalyticsService>(s);
}

void provideAccountPages(ServiceLocator& s)
{
    auto pages = s.get<PageRegistry>();
    // The builders run after this function has returned and hold only this pointer, so the locator
    // must still exist whenever a page is built.
    ServiceLocator* locator = &s;
    pages->provide(QStringLiteral("AccountLoadingPage"), [locator](const PageRegistry::Args& args) -> QWidget* {
        return new AccountLoadingPage(locator->get<AccountBloc>(), locator->get<ClinicPreferencesService>(),
                                      locator->get<AnalyticsService>(), rootNavigation(), args.parent);
    });
    pages->provide(QStringLiteral("ClinicPickerPage"), [locator](const PageRegistry::Args& args) -> QWidget* {
        // No list passed along gives an empty one.
        QList<Clinic> clinics;
        // The pointer form of any_cast gives null instead of throwing when the extra is empty or
        // holds another type. The match is exact: a caller has to pass a QList<Clinic>, as
        // openClinicSwitch does.
        if (const auto* list = std::any_cast<QList<Clinic>>(&args.route.extra))
            clinics = *list;
        const auto clock = locator->get<Clock>();
        const auto timers = locator->get<TimerSource>();
        auto* page = new ClinicPickerPage(locator->get<AccountBloc>(), locator->get<ClinicPreferencesService>(),
                                          locator->get<AnalyticsService>(), rootNavigation(), clinics, *clock, *timers,
                                          args.parent);
        // Only the notice that access to the clinic changed opens it without
        // a list: the account loaded at sign-in may still offer the clinic
        // withdrawn, and its rights elsewhere may have moved too.
        if (!args.route.extra.has_value())
            page->reloadAccount();
        return page;
    });
}

} // namespace orv
