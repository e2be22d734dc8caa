/*
 * Registers the factory that builds the sidebar shell, and offers a helper that pushes routes on
 * the root router. Registering resolves the page registry and the preferences at once, while the
 * clinical session, account and notification parts are fetched when the factory runs. The factory
 * fills one dependency struct with tab builders, widget makers, theme and clinic hooks, then moves
 * it into the new widget. Tabs are built by name through the same registry, and the theme is held
 * by reference, so it must outlive the shell.
 */
#include "app/shell_composition.h"

#include "app/session_pages.h"

#include "core/clinical/session/clinical_session.h"
#include "core/navigation/app_routes.h"
#include "features/notifications/notifications_registration.h"
#include "features/patients/patients_registration.h"
#include "features/account/presentation/entry/account_bloc.h"
#include "features/account/presentation/entry/clinic_selection.h"
#include "features/clinical/presentation/entry/clinical_unsent.h"
#include "features/queue/queue_page_registration.h"
#include "features/reservations/reservations_registration.h"
#include "core/navigation/page_registry.h"
#include "core/router/app_router.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/theme_cubit.h"
#include "core/widgets/navigator.h"
#include "core/widgets/shared_controls.h"
#include "core/widgets/windows/app_sidebar_v2.h"

namespace orv {

void pushAboveShell(const QString& location, std::any extra)
{
    // With no root router the push is dropped silently and extra is discarded.
    if (auto* router = RootNavigator::router())
        router->push(location, std::move(extra));
}

void provideShellPage(ServiceLocator& s, ThemeCubit& theme)
{
    auto pages = s.get<PageRegistry>();
    auto prefs = s.get<ClinicPreferencesService>();
    // The registry keeps the factory, so the factory captures a bare pointer; a shared one would
    // make the registry own itself.
    PageRegistry* registry = pages.get();
    pages->provide(QStringLiteral("AppSidebarV2"),
                   [registry, prefs, &theme](const PageRegistry::Args& args) -> QWidget* {
        // Looked up with the shell, not at start-up: the clinical databases
        // open when a signed-in user first needs them.
        std::weak_ptr<clinical::ClinicalSession> session = serviceLocator().get<clinical::ClinicalSession>();
        AppSidebarV2Deps deps;
        // The order must agree with shellTabIndex: builders are stored by position, the setDark
        // hooks below by tab. Slot 1, for instance, builds ReservationWindowsPage.
        const QString tabPages[6] = {
            QStringLiteral("QueueWindowsPageV2"), QStringLiteral("ReservationWindowsPage"),
            QStringLiteral("PatientsPage"), QStringLiteral("PaymentsWindowsPage"),
            QStringLiteral("ConversationsPage"), QStringLiteral("SettingsWindowsPage")};
        for (int i = 0; i < 6; ++i) {
            const QString name = tabPages[i];
            deps.pages[std::size_t(i)].create = [registry, name](bool dark) {
                return registry->build(name, {RouteState{}, dark});
            };
        }
        // The Reservations tab restyles in place and keeps its holder.
        deps.pages[std::size_t(shellTabIndex(ShellTab::reservations))].setDark = setReservationPageDark;
        deps.pages[std::size_t(shellTabIndex(ShellTab::queue))].setDark = setQueuePageDark;
        providePatientsShellTab(deps);
        deps.widgets.logo = [](const BrandLogoSettings& l) {
            return new OrvessaLogo(l.side, l.cornerRadius, l.shadow, l.innerScale);
        };
        provideNotificationShellWidgets(deps, serviceLocator());
        // Built once; it follows the clinical session's active clinic itself.
        deps.widgets.clinicalUnsentBadge = [] { return new ClinicalUnsentBadge; };
        deps.theme.darkValue = theme.stateStream();
        deps.theme.toggle = [&theme] { theme.toggle(); };
        // The preferences are read before any suspension, since captures live in the lambda object
        // and not in the coroutine's frame.
        deps.clinic.getClinicDisplay = [prefs]() -> QCoro::Task<Result<ShellClinicDisplay>> {
            const auto d = prefs->getClinicDisplay();
            co_return ShellClinicDisplay{d.name, d.roleNameAr, d.roleNameEn};
        };
        deps.clinic.revision = &prefs->revision();
        deps.onSwitchClinic = [account = serviceLocator().get<AccountBloc>()] {
            openClinicSwitch(*account, pushAboveShell);
        };
        // Held weakly, so this callback does not keep the clinical session alive; once that is
        // gone, a refresh does nothing.
        deps.refreshClinicalQuietly = [session] {
            if (auto s = session.lock())
                s->refreshQuietly();
        };
        return new AppSidebarV2(std::move(deps), args.parent);
    });
}

} // namespace orv
