/*
 * Registers a factory that builds the diagnostics page on request and looks up its services at
 * that moment, not at registration.
 */
#include "features/diagnostics/diagnostics_registration.h"

#include "features/diagnostics/presentation/pages/diagnostics_windows_page.h"

#include "core/di/service_locator.h"
#include "core/navigation/page_registry.h"
#include "core/platform/os_shell.h"
#include "core/platform/platform_info.h"

namespace orv {

void provideDiagnosticsPage(ServiceLocator& s)
{
    // The factory keeps this pointer, so the locator must outlive every later call. The page
    // receives raw pointers to the services.
    ServiceLocator* locator = &s;
    s.get<PageRegistry>()->provide(QStringLiteral("DiagnosticsWindowsPage"),
                                   [locator](const PageRegistry::Args& args) -> QWidget* {
        DiagnosticsPageDeps deps;
        deps.shell = locator->get<OsShell>().get();
        deps.platform = locator->get<PlatformInfo>().get();
        return new DiagnosticsWindowsPage(std::move(deps), args.parent);
    });
}

} // namespace orv
