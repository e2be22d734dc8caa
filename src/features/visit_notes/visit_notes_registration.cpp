/*
 * Wires visit notes into the service locator and plugs their tab into the visit workspace. Lookups
 * chain from the HTTP client through the remote source and repository to four use cases, which the
 * bloc combines. The tab does not ask the locator for its bloc: it takes the one held by the scope
 * around its parent widget.
 */
#include "features/visit_notes/visit_notes_registration.h"

#include "features/active_visit/presentation/entry/visit_tab_hosts.h"
#include "features/visit_notes/presentation/entry/visit_notes_scope.h"
#include "features/visit_notes/presentation/widgets/visit_notes_tab.h"

#include "features/visit_notes/data/datasources/visit_note_remote_data_source.h"
#include "features/visit_notes/data/repositories/visit_note_repository_impl.h"
#include "features/visit_notes/presentation/entry/visit_notes_bloc.h"

#include "core/auth/api_client.h"
#include "core/di/registration.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

void registerVisitNoteServices(ServiceLocator& s)
{
    s.registerLazySingleton<VisitNoteRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<VisitNoteRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<VisitNoteRepository, VisitNoteRepositoryImpl, VisitNoteRemoteDataSource, ClinicPreferencesService>(s);
    registerUseCases<VisitNoteRepository, GetVisitNotesUseCase, CreateVisitNoteUseCase, EditVisitNoteUseCase,
                     DeleteVisitNoteUseCase>(s);
    // Every run of this lambda makes a new bloc, so two lookups never share note state.
    s.registerFactory<VisitNotesBloc>([](ServiceLocator& l) {
        return std::make_shared<VisitNotesBloc>(l.get<GetVisitNotesUseCase>(), l.get<CreateVisitNoteUseCase>(),
                                                l.get<EditVisitNoteUseCase>(), l.get<DeleteVisitNoteUseCase>());
    });
}

void provideVisitNotesTab(VisitTabHosts& hosts)
{
    VisitTabHost host;
    host.body = [](const VisitTabBodyArgs& a, QWidget* parent) -> QWidget* {
        VisitNotesBloc* bloc = VisitNotesScope::of(parent);
        if (!bloc)
            return visitTabStandIn().body(a, parent);
        // The tab keeps a pointer to the bloc, so the bloc has to outlive it.
        return new VisitNotesTab(*bloc, a.visits, a.currentVisitId, a.pastVisitId, a.readOnly, parent);
    };
    hosts.provide(VisitTab::note, std::move(host));
}

} // namespace orv
