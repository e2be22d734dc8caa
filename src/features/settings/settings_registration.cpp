/*
 * Registers a factory that builds the settings page from services in the locator and the two
 * holders passed in. Nothing is looked up at registration; the lookups run each time the registry
 * calls the factory.
 */
#include "features/settings/settings_registration.h"

#include "features/settings/presentation/pages/settings_windows_page.h"

#include "features/account/presentation/entry/account_bloc.h"
#include "features/auth/presentation/entry/auth_bloc.h"

#include "core/config/build_config.h"
#include "core/di/service_locator.h"
#include "core/navigation/page_registry.h"
#include "core/platform/url_launcher.h"
#include "core/print/paper_size.h"
#include "core/router/app_router.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/timer_source.h"
#include "core/widgets/navigator.h"

namespace orv {

void provideSettingsPage(ServiceLocator& s, LocaleCubit& locale, ThemeCubit& theme)
{
    // The factory keeps this pointer and references to both holders, so all three must outlive its
    // last call.
    ServiceLocator* locator = &s;
    s.get<PageRegistry>()->provide(QStringLiteral("SettingsWindowsPage"),
                                   [locator, &locale, &theme](const PageRegistry::Args& args) -> QWidget* {
        SettingsPageDeps deps;
        deps.auth = locator->get<AuthBloc>();
        deps.account = locator->get<AccountBloc>();
        deps.prefs = locator->get<ClinicPreferencesService>();
        deps.locale = &locale;
        deps.theme = &theme;
        deps.paperSize = locator->get<PaperSizeService>();
        // The launcher and timer source go in as raw pointers, which do not keep them alive.
        deps.help = HelpSupportDeps{supportPhoneNumberSetting(), clickToChatUrlSetting(),
                                    locator->get<UrlLauncher>().get(), locator->get<TimerSource>().get()};
        deps.push = [](const QString& location, std::any extra) {
            // The router is fetched at each push, and without one the push is dropped.
            if (auto* router = RootNavigator::router())
                router->push(location, std::move(extra));
        };
        return new SettingsWindowsPage(std::move(deps), args.parent);
    });
}

} // namespace orv
