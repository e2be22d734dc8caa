/*
 * Wires doctor referrals into the container and into the visit workspace. The registration half
 * sets up the data source, repository, use cases and a ReferralBloc factory, whose lambdas fetch
 * their dependencies from the locator when they run. The tab half fills one VisitTabHost with
 * callbacks: scope wraps a child in a ReferralScope that knows how to get a bloc, body looks that
 * bloc up through its parent and builds the ReferralTab, and update hands newer visits to the tab.
 * Body therefore depends on a scope being reachable from the parent.
 */
#include "features/referrals/referrals_registration.h"

#include "features/active_visit/presentation/entry/visit_tab_hosts.h"
#include "features/referrals/presentation/widgets/referral_scope.h"
#include "features/referrals/presentation/widgets/referral_tab.h"
#include "core/attachments/cached_image_loader.h"
#include "core/print/paper_size.h"
#include "core/print/print_service.h"
#include "core/time/clock.h"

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
    // The bloc takes the random source by dereference, so the shared pointer is passed to keeping
    // together with the new bloc.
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

void provideReferralTab(VisitTabHosts& hosts, ServiceLocator& l)
{
    // The callbacks keep this pointer and run after this function has returned, so the locator
    // must outlive the hosts.
    ServiceLocator* locator = &l;
    VisitTabHost host;
    host.scope = [locator](const VisitScopeArgs& a, QWidget* child) -> QWidget* {
        ReferralScope::Factory make = [locator] { return locator->get<ReferralBloc>(); };
        return new ReferralScope(std::move(make), a.patientId, visitPatientAge(a.patientAge),
                                 visitPatientGender(a.patientGender), child);
    };
    host.body = [locator](const VisitTabBodyArgs& a, QWidget* parent) -> QWidget* {
        ReferralBloc* bloc = ReferralScope::of(parent);
        if (!bloc)
            return visitTabStandIn().body(a, parent);
        ReferralCardServices services;
        services.printing = SheetPrinting{locator->get<PaperSizeService>(), locator->get<PrintService>(),
                                          locator->get<ClinicPreferencesService>()};
        auto clock = locator->get<Clock>();
        // The raw pointer is what the cards read; keepAlive holds the shared pointer so that the
        // clock outlives this lambda.
        services.clock = clock.get();
        services.keepAlive = clock;
        services.images = cachedReplyImages(sharedCachedImageLoader());
        // History mode: no visits, only the referrals that shared the past visit.
        const bool history = a.pastVisitId.has_value();
        // With a pastVisitId the tab is read only even when a.readOnly is false.
        return new ReferralTab(*bloc, a.patientId, a.currentVisitId, history ? QList<Visit>() : a.visits,
                               a.pastVisitId, history || a.readOnly, visitPatientAge(a.patientAge),
                               visitPatientGender(a.patientGender), std::move(services), parent);
    };
    host.update = [](QWidget* body, const VisitTabBodyArgs& a) {
        if (auto* tab = qobject_cast<ReferralTab*>(body))
            if (!a.pastVisitId)
                tab->setVisits(a.visits);
    };
    hosts.provide(VisitTab::referral, std::move(host));
}

} // namespace orv
