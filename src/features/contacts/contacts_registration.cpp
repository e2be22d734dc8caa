/*
 * Wires the contacts feature into the service container and the page registry. The services form a
 * chain: the bloc takes the use cases, these the repository, and that the remote data source and
 * the clinic preferences. The page builder then asks the container for the bloc.
 */
#include "features/contacts/contacts_registration.h"

#include "features/contacts/data/datasources/contact_remote_data_source.h"
#include "features/contacts/data/repositories/contact_repository_impl.h"
#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/contacts/presentation/pages/contacts_windows_page.h"
#include "features/contacts/presentation/state/contacts_bloc.h"

#include "core/auth/api_client.h"
#include "core/di/registration.h"
#include "core/navigation/page_registry.h"
#include "core/platform/url_launcher.h"
#include "core/widgets/navigator.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

void registerContactServices(ServiceLocator& s)
{
    // The API client is looked up inside the function, not while registering.
    s.registerLazySingleton<ContactRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<ContactRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<ContactRepository, ContactRepositoryImpl, ContactRemoteDataSource, ClinicPreferencesService>(s);
    registerUseCases<ContactRepository, GetContactsUseCase, CreateContactUseCase, UpdateContactUseCase,
                     DeleteContactUseCase>(s);
    s.registerFactory<ContactsBloc>([](ServiceLocator& l) {
        return std::make_shared<ContactsBloc>(l.get<GetContactsUseCase>(), l.get<CreateContactUseCase>(),
                                              l.get<UpdateContactUseCase>(), l.get<DeleteContactUseCase>());
    });
}

void provideContactPages(ServiceLocator& s)
{
    // The builder below keeps this pointer, so the container must outlive the registered page.
    ServiceLocator* locator = &s;
    // The registry is fetched at once and must be registered before this call; the bloc and the
    // launcher are fetched only when a page is built.
    s.get<PageRegistry>()->provide(QStringLiteral("ContactsWindowsPage"),
                                   [locator](const PageRegistry::Args& args) -> QWidget* {
        // The launcher lives as long as the container.
        auto launcher = locator->get<UrlLauncher>();
        return new ContactsWindowsPage(locator->get<ContactsBloc>(), *launcher,
                                       [] { RootNavigator::popNearest(nullptr); }, args.parent);
    });
}

} // namespace orv
