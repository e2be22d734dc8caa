/*
 * Tells the page registry how to build the clinic members page, with a bloc from the locator and
 * the parent from the request.
 */
#include "features/clinic_members/clinic_members_page_registration.h"

#include "features/clinic_members/presentation/state/clinic_members_bloc.h"
#include "features/clinic_members/presentation/pages/clinic_members_windows_page.h"

#include "core/di/service_locator.h"
#include "core/navigation/page_registry.h"

namespace orv {

void provideClinicMembersPage(ServiceLocator& s)
{
    // The lambda is kept after this function returns, so the locator must live as long as pages
    // can be requested.
    ServiceLocator* locator = &s;
    s.get<PageRegistry>()->provide(QStringLiteral("ClinicMembersWindowsPage"),
                                   [locator](const PageRegistry::Args& args) -> QWidget* {
        return new ClinicMembersWindowsPage(locator->get<ClinicMembersBloc>(), args.parent);
    });
}

} // namespace orv
