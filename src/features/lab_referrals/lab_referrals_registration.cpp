#include "features/lab_referrals/lab_referrals_registration.h"

#include "features/lab_referrals/data/datasources/lab_referral_remote_data_source.h"
#include "features/lab_referrals/data/repositories/lab_referral_repository_impl.h"
#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"
#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"
#include "features/lab_referrals/presentation/state/lab_test_search_cubit.h"

#include "core/analytics/analytics_service.h"
#include "core/auth/api_client.h"
#include "core/di/registration.h"
#include "core/di/service_locator.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/random_source.h"

namespace orv {

void registerLabReferralServices(ServiceLocator& s)
{
    s.registerLazySingleton<LabReferralRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<LabReferralRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<LabReferralRepository, LabReferralRepositoryImpl, LabReferralRemoteDataSource,
                   ClinicPreferencesService>(s);
    registerUseCases<LabReferralRepository, GetPatientLabReferralsUseCase, GetLabsUseCase, GetLabTestsUseCase,
                     CreateLabReferralUseCase, GetLabReferralUseCase, RevokeLabReferralUseCase, CreateLabUseCase,
                     CreateLabTestUseCase, AttachLabTestUseCase, DetachLabTestUseCase, GetLabAttachmentUrlUseCase,
                     SearchLabTestsUseCase>(s);
    s.registerFactory<LabReferralBloc>([](ServiceLocator& l) {
        auto random = l.get<RandomSource>();
        return keeping(new LabReferralBloc(l.get<GetPatientLabReferralsUseCase>(), l.get<GetLabsUseCase>(),
                                           l.get<GetLabTestsUseCase>(), l.get<CreateLabReferralUseCase>(),
                                           ListedLabReferrals{l.get<GetLabReferralUseCase>(),
                                                              l.get<RevokeLabReferralUseCase>(),
                                                              l.get<GetLabAttachmentUrlUseCase>()},
                                           l.get<CreateLabUseCase>(), l.get<CreateLabTestUseCase>(),
                                           l.get<AttachLabTestUseCase>(), l.get<DetachLabTestUseCase>(),
                                           l.get<AnalyticsService>(), *random),
                       random);
    });
    s.registerFactory<LabTestSearchCubit>([](ServiceLocator& l) {
        // The timer source outlives the cubit: it is held with it.
        auto timers = l.get<TimerSource>();
        auto* cubit = new LabTestSearchCubit(l.get<SearchLabTestsUseCase>(), *timers);
        return std::shared_ptr<LabTestSearchCubit>(cubit, [timers](LabTestSearchCubit* c) { delete c; });
    });
}

} // namespace orv
