// Contacts and doctor referrals: the clinic's directory of colleagues, the
// referral data layer and the referral tab's state holder.
#include "app/injection.h"

#include "core/analytics/analytics_service.h"
#include "core/auth/api_client.h"
#include "core/services/clinic_preferences_service.h"
#include "features/contacts/data/datasources/contact_remote_data_source.h"
#include "features/contacts/data/repositories/contact_repository_impl.h"
#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/contacts/presentation/bloc/contacts/contacts_bloc.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/referrals/data/datasources/referral_remote_data_source.h"
#include "features/referrals/data/repositories/referral_repository_impl.h"
#include "features/referrals/domain/usecases/referral_use_cases.h"
#include "features/referrals/presentation/bloc/referral_bloc.h"

namespace orv {

namespace {
// The repository is a parameter because contacts and referrals share this helper. It must be the
// exact type the repository was registered under: with GetContactsUseCase and ContactRepository,
// the lambda builds the use case from l.get<ContactRepository>(), not from ContactRepositoryImpl.
template <typename UseCase, typename Repository>
void injectionReferralsUseCase(ServiceLocator& s)
{
    s.registerFactory<UseCase>([](ServiceLocator& l) { return std::make_shared<UseCase>(l.get<Repository>()); });
}
} // namespace

// Also a prerequisite of the referral tab: ReferralBloc resolves GetContactsUseCase and
// CreateContactUseCase from here.
void registerContactServices(ServiceLocator& s)
{
    s.registerLazySingleton<ContactRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<ContactRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    // A singleton, so the four use cases below work on one repository even though each of them is
    // made anew when resolved.
    s.registerLazySingleton<ContactRepository>([](ServiceLocator& l) {
        return std::make_shared<ContactRepositoryImpl>(l.get<ContactRemoteDataSource>(),
                                                       l.get<ClinicPreferencesService>());
    });
    injectionReferralsUseCase<GetContactsUseCase, ContactRepository>(s);
    injectionReferralsUseCase<CreateContactUseCase, ContactRepository>(s);
    injectionReferralsUseCase<UpdateContactUseCase, ContactRepository>(s);
    injectionReferralsUseCase<DeleteContactUseCase, ContactRepository>(s);
    s.registerFactory<ContactsBloc>([](ServiceLocator& l) {
        // Each page state holder gets its own use case objects; what two of them have in common is
        // the repository underneath.
        return std::make_shared<ContactsBloc>(l.get<GetContactsUseCase>(), l.get<CreateContactUseCase>(),
                                              l.get<UpdateContactUseCase>(), l.get<DeleteContactUseCase>());
    });
}

// Covers the referral layer alone. The patient and contact registrations have to be in the same
// container before a ReferralBloc is resolved, though the order of the registering calls does not
// matter to the lambdas, which look things up when they run.
void registerReferralServices(ServiceLocator& s)
{
    s.registerLazySingleton<ReferralRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<ReferralRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    s.registerLazySingleton<ReferralRepository>([](ServiceLocator& l) {
        return std::make_shared<ReferralRepositoryImpl>(l.get<ReferralRemoteDataSource>(),
                                                        l.get<ClinicPreferencesService>());
    });
    // Each use case that reaches the server for referrals goes through the one ReferralRepository,
    // which combines the REST data source with the clinic preferences.
    injectionReferralsUseCase<CreateReferralUseCase, ReferralRepository>(s);
    injectionReferralsUseCase<GetReferralUseCase, ReferralRepository>(s);
    injectionReferralsUseCase<RevokeReferralUseCase, ReferralRepository>(s);
    injectionReferralsUseCase<GenerateReferralLetterDraftUseCase, ReferralRepository>(s);
    injectionReferralsUseCase<GetReferralAttachmentUrlUseCase, ReferralRepository>(s);
    s.registerFactory<ReferralBloc>([](ServiceLocator& l) {
        // Draws on three features: the profile and visit attachment use cases are registered with
        // patients, the two contact ones with contacts, the rest with referrals. Randomness comes
        // straight from SecureRandom and not from the container's RandomSource, so a test's
        // SessionEnvironment does not make it repeatable.
        return std::make_shared<ReferralBloc>(
            l.get<GetPatientProfileUseCase>(), l.get<GetContactsUseCase>(), l.get<CreateContactUseCase>(),
            l.get<CreateReferralUseCase>(), l.get<GetReferralUseCase>(), l.get<RevokeReferralUseCase>(),
            l.get<ClinicPreferencesService>(), l.get<GetVisitAttachmentUrlUseCase>(),
            l.get<GetReferralAttachmentUrlUseCase>(), l.get<GenerateReferralLetterDraftUseCase>(),
            l.get<AnalyticsService>(), SecureRandom::instance());
    });
}

} // namespace orv
