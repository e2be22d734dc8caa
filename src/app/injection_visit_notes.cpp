// Visit notes: the one clinical note of a visit, for the visit page's Notes
// tab and the referral composer.
#include "app/injection.h"

#include "core/auth/api_client.h"
#include "core/services/clinic_preferences_service.h"
#include "features/visit_notes/data/datasources/visit_note_remote_data_source.h"
#include "features/visit_notes/data/repositories/visit_note_repository_impl.h"
#include "features/visit_notes/presentation/entry/visit_notes_bloc.h"

namespace orv {

namespace {
// Ties a use case to VisitNoteRepository, looked up when the use case is resolved, so the
// repository may be registered after this call.
template <typename UseCase>
void injectionVisitNotesUseCase(ServiceLocator& s)
{
    s.registerFactory<UseCase>([](ServiceLocator& l) { return std::make_shared<UseCase>(l.get<VisitNoteRepository>()); });
}
} // namespace

// Builds the usual chain: ApiClient's http() feeds the data source, the data source and clinic
// preferences feed the repository, and the repository feeds the use cases.
void registerVisitNoteServices(ServiceLocator& s)
{
    s.registerLazySingleton<VisitNoteRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<VisitNoteRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    // One repository for the process, so the visit page and the referral composer reach notes
    // through the same object.
    s.registerLazySingleton<VisitNoteRepository>([](ServiceLocator& l) {
        return std::make_shared<VisitNoteRepositoryImpl>(l.get<VisitNoteRemoteDataSource>(),
                                                         l.get<ClinicPreferencesService>());
    });
    injectionVisitNotesUseCase<GetVisitNotesUseCase>(s);
    injectionVisitNotesUseCase<CreateVisitNoteUseCase>(s);
    injectionVisitNotesUseCase<EditVisitNoteUseCase>(s);
    injectionVisitNotesUseCase<DeleteVisitNoteUseCase>(s);
    s.registerFactory<VisitNotesBloc>([](ServiceLocator& l) {
        // The bloc is given its own four use cases, so separate blocs share nothing here but the
        // repository.
        return std::make_shared<VisitNotesBloc>(l.get<GetVisitNotesUseCase>(), l.get<CreateVisitNoteUseCase>(),
                                                l.get<EditVisitNoteUseCase>(), l.get<DeleteVisitNoteUseCase>());
    });
}

} // namespace orv
