/*
 * Wires the lab feature into the service locator and the visit workspace. The first function
 * registers the chain from data source through repository and use cases to the bloc and the search
 * cubit, each built from the locator when looked up. The second fills a VisitTabHost with three
 * callbacks: one wraps the workspace in a lab scope, one builds a tab body that finds this scope
 * through its parent, and one passes new visits to an existing body.
 */
#include "features/lab_referrals/lab_referrals_registration.h"

#include "features/active_visit/presentation/entry/visit_tab_hosts.h"
#include "features/lab_referrals/presentation/widgets/lab_referral_tab.h"
#include "core/attachments/attachment_viewer_deps.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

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

// Nothing is built here. The lambdas resolve their dependencies at lookup, so ApiClient and the
// other core services need to be registered by then, not before this call.
void registerLabReferralServices(ServiceLocator& s)
{
    s.registerLazySingleton<LabReferralRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<LabReferralRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    // The types after the implementation are its constructor's parameters, in the same order.
    registerLazyOf<LabReferralRepository, LabReferralRepositoryImpl, LabReferralRemoteDataSource,
                   ClinicPreferencesService>(s);
    registerUseCases<LabReferralRepository, GetPatientLabReferralsUseCase, GetLabsUseCase, GetLabTestsUseCase,
                     CreateLabReferralUseCase, GetLabReferralUseCase, RevokeLabReferralUseCase, CreateLabUseCase,
                     CreateLabTestUseCase, AttachLabTestUseCase, DetachLabTestUseCase, GetLabAttachmentUrlUseCase,
                     SearchLabTestsUseCase>(s);
    s.registerFactory<LabReferralBloc>([](ServiceLocator& l) {
        // The bloc receives the random source as a plain reference, which owns nothing; the shared
        // pointer is therefore handed to keeping() along with the bloc.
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
        // The deleter's captured pointer does the holding: the cubit is deleted while `timers`
        // still owns the source. A plain make_shared would leave the cubit with a reference nobody
        // keeps valid.
        return std::shared_ptr<LabTestSearchCubit>(cubit, [timers](LabTestSearchCubit* c) { delete c; });
    });
}

// The callbacks capture the locator by reference and run long after this function returns, so the
// locator must outlive the hosts.
void provideLabReferralTab(VisitTabHosts& hosts, ServiceLocator& l)
{
    VisitTabHost host;
    host.scope = [&l](const VisitScopeArgs& a, QWidget* child) -> QWidget* {
        auto clock = l.get<Clock>();
        // Factories rather than instances: the scope decides when to create a bloc or a search,
        // and each call makes a new one.
        LabReferralScope::Factories factories{[&l] { return l.get<LabReferralBloc>(); },
                                              [&l] { return l.get<LabTestSearchCubit>(); }};
        // Lab pictures are fetched fresh each time, never through the image cache.
        auto viewerDeps = defaultAttachmentViewerDeps();
        viewerDeps.images = nullptr;
        // The clock is passed twice, as a raw pointer for use and as a shared pointer that keeps
        // it alive.
        LabReferralScope::Services services{std::move(viewerDeps), clock.get(), clock};
        auto* scope = new LabReferralScope(a.patientId, visitPatientAge(a.patientAge),
                                           visitPatientGender(a.patientGender), std::move(factories),
                                           std::move(services));
        return new LabReferralScopeHost(scope, child);
    };
    host.body = [](const VisitTabBodyArgs& a, QWidget* parent) -> QWidget* {
        LabReferralScope* scope = LabReferralScope::of(parent);
        if (!scope)
            return visitTabStandIn().body(a, parent);
        return new LabReferralTab(*scope, a.patientId, a.currentVisitId, a.visits, a.pastVisitId, a.readOnly, parent);
    };
    host.update = [](QWidget* body, const VisitTabBodyArgs& a) {
        if (auto* tab = qobject_cast<LabReferralTab*>(body))
            tab->setVisits(a.visits);
    };
    hosts.provide(VisitTab::lab, std::move(host));
}

} // namespace orv
