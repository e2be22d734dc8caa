// Patients: the patient data layer that the queue, the visit workspace,
// reservations and referrals call, and the document upload of the queue.
#include "app/injection.h"
#include "app/session_pages.h"

#include "core/auth/api_client.h"
#include "core/services/clinic_preferences_service.h"
#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/data/repositories/patient_repository_impl.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/patients/presentation/bloc/patient_attachment_upload_cubit.h"
#include "features/patients/presentation/bloc/patients_bloc.h"
#include "features/patients/presentation/edit/edit_patient_basic_info_cubit.h"
#include "core/time/timer_source.h"
#include "features/patients/presentation/shared/document_picker.h"

namespace orv {

namespace {
// Registers a use case whose constructor takes just the patient repository. The lambda makes a new
// use case each time it runs, while the repository behind it is registered as a singleton and so
// shared.
template <typename UseCase>
void useCase(ServiceLocator& s)
{
    s.registerFactory<UseCase>([](ServiceLocator& l) { return std::make_shared<UseCase>(l.get<PatientRepository>()); });
}
} // namespace

// ApiClient, SessionEnvironment and ClinicPreferencesService come from other registrations; they
// must be in place before the first patient object is resolved, since the lambdas look them up
// when they run.
void registerPatientServices(ServiceLocator& s)
{
    s.registerLazySingleton<PatientRemoteDataSource>([](ServiceLocator& l) {
        // The environment's timers is a raw pointer dereferenced here, so a replacement
        // environment has to set it to something non-null that outlives the data source, which
        // gets no share in owning it.
        return std::make_shared<PatientRemoteDataSourceImpl>(l.get<ApiClient>()->http(),
                                                             *l.get<SessionEnvironment>()->timers);
    });
    s.registerLazySingleton<PatientRepository>([](ServiceLocator& l) {
        return std::make_shared<PatientRepositoryImpl>(l.get<PatientRemoteDataSource>(),
                                                       l.get<ClinicPreferencesService>());
    });
    // Other features resolve some of these as well: reservations need CreatePatientUseCase,
    // referrals need GetPatientProfileUseCase and GetVisitAttachmentUrlUseCase. Dropping one here
    // breaks the lookup there.
    useCase<GetPatientsUseCase>(s);
    useCase<SearchPatientsUseCase>(s);
    useCase<SearchPatientProfilesUseCase>(s);
    useCase<CreatePatientUseCase>(s);
    useCase<UpdatePatientBasicInfoUseCase>(s);
    useCase<GetPatientProfileUseCase>(s);
    useCase<CloseVisitUseCase>(s);
    useCase<UpdateVisitTitleUseCase>(s);
    useCase<DeleteVisitUseCase>(s);
    useCase<UploadVisitAttachmentUseCase>(s);
    useCase<DeleteVisitAttachmentUseCase>(s);
    useCase<GetVisitAttachmentUrlUseCase>(s);
    useCase<GetPatientAttachmentsUseCase>(s);
    useCase<UploadPatientAttachmentUseCase>(s);
    useCase<DeletePatientAttachmentUseCase>(s);
    useCase<GetPatientAttachmentUrlUseCase>(s);
    // Registered under the interface, so callers depend on DocumentPicker and not on the file
    // dialog.
    s.registerLazySingleton<DocumentPicker>([](ServiceLocator&) { return std::make_shared<FileDialogDocumentPicker>(); });
    s.registerFactory<PatientAttachmentUploadCubit>([](ServiceLocator& l) {
        return std::make_shared<PatientAttachmentUploadCubit>(l.get<UploadPatientAttachmentUseCase>());
    });
    // One per Patients tab page, which closes it.
    s.registerFactory<PatientsBloc>([](ServiceLocator& l) {
        // The TimerSource registration returns a pointer that shares ownership of the
        // SessionEnvironment but points at its timers, so this is the same timer source the data
        // source gets. That temporary pointer ends with this statement and does not keep the
        // environment alive for the bloc.
        return std::make_shared<PatientsBloc>(l.get<GetPatientsUseCase>(), l.get<SearchPatientProfilesUseCase>(),
                                              *l.get<TimerSource>());
    });
    // One per opening of the "Edit patient" form.
    s.registerFactory<EditPatientBasicInfoCubit>([](ServiceLocator& l) {
        return std::make_shared<EditPatientBasicInfoCubit>(l.get<UpdatePatientBasicInfoUseCase>());
    });
}

} // namespace orv
