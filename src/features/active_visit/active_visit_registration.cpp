#include "features/active_visit/active_visit_registration.h"

#include "features/active_visit/data/datasources/visits_table_remote_data_source.h"
#include "features/active_visit/data/repositories/visits_table_repository_impl.h"
#include "features/active_visit/domain/usecases/get_visits_table_usecase.h"
#include "features/active_visit/presentation/state/visits_table/visits_table_cubit.h"
#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/active_visit/presentation/state/active_visit_bloc.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/domain/usecases/queue_use_cases.h"

#include "core/analytics/analytics_service.h"
#include "core/auth/api_client.h"
#include "core/clinical/session/clinical_session.h"
#include "core/di/registration.h"
#include "core/di/service_locator.h"
#include "core/services/clinic_preferences_service.h"

namespace orv {

void registerActiveVisitServices(ServiceLocator& s)
{
    s.registerLazySingleton<VisitsTableRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<VisitsTableRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<VisitsTableRepository, VisitsTableRepositoryImpl, VisitsTableRemoteDataSource,
                   ClinicPreferencesService>(s);
    s.registerFactory<GetVisitsTableUseCase>(
        [](ServiceLocator& l) { return std::make_shared<GetVisitsTableUseCase>(l.get<VisitsTableRepository>()); });
    s.registerFactory<VisitsTableCubit>(
        [](ServiceLocator& l) { return std::make_shared<VisitsTableCubit>(l.get<GetVisitsTableUseCase>()); });
    s.registerFactory<ActiveVisitBloc>([](ServiceLocator& l) {
        auto clock = l.get<Clock>();
        auto timers = l.get<TimerSource>();
        // Without the clinical engine the page follows no accepted writes.
        AcceptedWrites writes;
        if (l.isRegistered<clinical::ClinicalSession>()) {
            std::weak_ptr<clinical::ClinicalSession> session = l.get<clinical::ClinicalSession>();
            writes = [session] {
                auto live = session.lock();
                return live ? live->writeAccepted() : Stream<clinical::AcceptedWrite>();
            };
        }
        auto* bloc = new ActiveVisitBloc(
            l.get<GetPatientProfileUseCase>(), l.get<UpdateVisitTitleUseCase>(), l.get<DeleteVisitUseCase>(),
            l.get<GetPatientPrescriptionsUseCase>(), l.get<ClinicPreferencesService>(), l.get<WatchWaitingCountUseCase>(),
            l.get<UploadVisitAttachmentUseCase>(), l.get<GetVisitAttachmentUrlUseCase>(),
            l.get<DeleteVisitAttachmentUseCase>(), l.get<GetPatientAttachmentsUseCase>(),
            l.get<GetPatientAttachmentUrlUseCase>(), l.get<DeletePatientAttachmentUseCase>(), l.get<AnalyticsService>(),
            std::move(writes), *clock, *timers);
        return std::shared_ptr<ActiveVisitBloc>(bloc, [clock, timers](ActiveVisitBloc* b) { delete b; });
    });
}

} // namespace orv
