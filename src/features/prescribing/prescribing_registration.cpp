/*
 * Wires prescribing into the service locator and the visit workspace. Lookups form a chain: the
 * factory for the bloc asks for the use cases, these need the repository, and that needs the
 * remote data source with its HTTP client. The tab takes another road: it is built from the page's
 * arguments plus services from the locator, and it borrows the page's bloc instead of looking one
 * up.
 */
#include "features/prescribing/prescribing_registration.h"

#include "features/active_visit/presentation/entry/visit_tab_hosts.h"
#include "features/prescribing/presentation/widgets/medicine_search_field.h"
#include "features/prescribing/presentation/widgets/prescription_tab.h"
#include "core/print/paper_size.h"
#include "core/print/print_service.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"

#include "features/prescribing/data/datasources/prescription_remote_data_source.h"
#include "features/prescribing/data/repositories/prescription_repository_impl.h"
#include "features/prescribing/domain/usecases/prescription_use_cases.h"
#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "core/analytics/analytics_service.h"
#include "core/auth/api_client.h"
#include "core/di/registration.h"
#include "core/di/service_locator.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/random_source.h"

namespace orv {

void registerPrescribingServices(ServiceLocator& s)
{
    // The lambda runs at lookup, so ApiClient has to be registered by then, not before this call.
    s.registerLazySingleton<PrescriptionRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<PrescriptionRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<PrescriptionRepository, PrescriptionRepositoryImpl, PrescriptionRemoteDataSource,
                   ClinicPreferencesService>(s);
    registerUseCases<PrescriptionRepository, GetPatientPrescriptionsUseCase, CreatePrescriptionUseCase,
                     UpdatePrescriptionUseCase, SignPrescriptionUseCase, RevokePrescriptionUseCase,
                     SendPrescriptionUseCase>(s);
    s.registerFactory<PrescriptionBloc>([](ServiceLocator& l) {
        // Time outlives the holder: it is held with it.
        auto clock = l.get<Clock>();
        auto timers = l.get<TimerSource>();
        auto random = l.get<RandomSource>();
        auto* bloc = new PrescriptionBloc(l.get<CreatePrescriptionUseCase>(), l.get<UpdatePrescriptionUseCase>(),
                                          l.get<SignPrescriptionUseCase>(), l.get<RevokePrescriptionUseCase>(),
                                          l.get<SendPrescriptionUseCase>(), l.get<GetPatientPrescriptionsUseCase>(),
                                          l.get<CheckDrugInteractionsUseCase>(), l.get<AnalyticsService>(), *clock,
                                          *timers, *random);
        // The deleter's captures do the holding. The bloc keeps only a reference or raw pointer to
        // clock and timers, and the captures are released no earlier than after its delete.
        return std::shared_ptr<PrescriptionBloc>(bloc, [clock, timers, random](PrescriptionBloc* b) { delete b; });
    });
}

void providePrescriptionTab(VisitTabHosts& hosts, ServiceLocator& l)
{
    // The body callback runs later and keeps this pointer, so the locator must outlive the hosts.
    ServiceLocator* locator = &l;
    VisitTabHost host;
    host.body = [locator](const VisitTabBodyArgs& a, QWidget* parent) -> QWidget* {
        if (!a.prescriptions)
            return visitTabStandIn().body(a, parent);
        PrescriptionTabServices services;
        // Sharing with an empty shared_ptr gives a pointer that owns nothing. The page stays the
        // owner, must keep the bloc alive while the tab uses it, and loses nothing when the tab
        // drops its copy.
        services.prescriptions = std::shared_ptr<PrescriptionBloc>(std::shared_ptr<void>(), a.prescriptions);
        services.search = medicineSearchFieldServices(*locator);
        services.clock = locator->get<Clock>();
        services.timers = locator->get<TimerSource>();
        services.printing = {locator->get<PaperSizeService>(), locator->get<PrintService>(),
                             locator->get<ClinicPreferencesService>()};
        services.analytics = locator->get<AnalyticsService>();
        return new PrescriptionTab(a.drugs, a.readOnly, std::move(services), parent);
    };
    host.update = [](QWidget* body, const VisitTabBodyArgs& a) {
        // The cast gives null for a body built without a prescription holder, and such a body is
        // left alone. Only the drugs are refreshed; readOnly is read once, when the tab is built.
        if (auto* tab = qobject_cast<PrescriptionTab*>(body))
            tab->setDrugs(a.drugs);
    };
    hosts.provide(VisitTab::prescription, std::move(host));
}

} // namespace orv
