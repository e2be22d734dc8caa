/*
 * Registers a builder for the roles page under a string key; nothing is built until the registry
 * calls it.
 */
#include "features/clinic_roles/clinic_roles_page_registration.h"

#include "features/clinic_roles/presentation/state/clinic_roles_bloc.h"
#include "features/clinic_roles/presentation/pages/clinic_roles_windows_page.h"

#include "core/di/service_locator.h"
#include "core/navigation/page_registry.h"

namespace orv {

void provideClinicRolesPage(ServiceLocator& s)
{
    // The builder keeps this pointer after the function returns, so the locator must outlive it.
    ServiceLocator* locator = &s;
    s.get<PageRegistry>()->provide(QStringLiteral("ClinicRolesWindowsPage"),
                                   [locator](const PageRegistry::Args& args) -> QWidget* {
        return new ClinicRolesWindowsPage(locator->get<ClinicRolesBloc>(), args.parent);
    });
}

} // namespace orv
