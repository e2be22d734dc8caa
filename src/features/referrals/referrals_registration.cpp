#include "features/referrals/referrals_registration.h"

#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/referrals/data/datasources/referral_remote_data_source.h"
#include "features/referrals/data/repositories/referral_repository_impl.h"
#include "features/referrals/domain/usecases/referral_use_cases.h"
#include "features/referrals/presentation/state/referral_bloc.h"

#include "core/analytics/analytics_service.h"
#include "core/auth/api_client.h"
#include "core/di/registration.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/random_source.h"

namespace orv {

void registerReferralServices(ServiceLocator& s)
{
    s.registerLazySingleton<ReferralRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<ReferralRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<ReferralRepository, ReferralRepositoryImpl, ReferralRemoteDataSource, ClinicPreferencesService>(s);
    registerUseCases<ReferralRepository, CreateReferralUseCase, GetReferralUseCase, RevokeReferralUseCase,
                     GenerateReferralLetterDraftUseCase, GetReferralAttachmentUrlUseCase>(s);
    s.registerFactory<ReferralBloc>([](ServiceLocator& l) {
        auto random = l.get<RandomSource>();
        return keeping(new ReferralBloc(l.get<GetPatientProfileUseCase>(), l.get<GetContactsUseCase>(),
                                        l.get<CreateContactUseCase>(), l.get<CreateReferralUseCase>(),
                                        ListedDoctorReferrals{l.get<GetReferralUseCase>(),
                                                              l.get<RevokeReferralUseCase>(),
                                                              l.get<GetReferralAttachmentUrlUseCase>()},
                                        l.get<ClinicPreferencesService>(), l.get<GetVisitAttachmentUrlUseCase>(),
                                        l.get<GenerateReferralLetterDraftUseCase>(), l.get<AnalyticsService>(), *random),
                       random);
    });
}

} // namespace orv
