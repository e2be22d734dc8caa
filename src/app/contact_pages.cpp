/*
 * Hands the page registry a factory that assembles the contacts page from container services each
 * time the page is asked for.
 */
#include "app/contact_pages.h"

#include "core/navigation/page_registry.h"
#include "core/platform/url_launcher.h"
#include "core/widgets/navigator.h"
#include "features/contacts/presentation/state/contacts_bloc.h"
#include "features/contacts/presentation/pages/contacts_windows_page.h"

namespace orv {

void provideContactPages(ServiceLocator& s)
{
    // The factory keeps this pointer and looks services up when it runs, so the container must
    // outlive the registry's use of it.
    ServiceLocator* locator = &s;
    s.get<PageRegistry>()->provide(QStringLiteral("ContactsWindowsPage"),
                                   [locator](const PageRegistry::Args& args) -> QWidget* {
        // The launcher lives as long as the container.
        auto launcher = locator->get<UrlLauncher>();
        return new ContactsWindowsPage(locator->get<ContactsBloc>(), *launcher,
                                       [] { RootNavigator::popNearest(nullptr); }, args.parent);
    });
}

} // namespace orv
