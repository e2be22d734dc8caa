/*
 * Wires the medical report feature into the application: its services into the locator, its
 * templates page into the page registry and its Report tab into the visit workspace. Services are
 * registered as recipes that look up their dependencies when they run. The page and tab callbacks
 * keep a plain pointer to the locator, so the locator must outlive them.
 */
#include "features/medical_reports/medical_reports_registration.h"

#include "features/active_visit/presentation/entry/visit_tab_hosts.h"
#include "features/medical_reports/presentation/widgets/medical_report_scope.h"
#include "features/medical_reports/presentation/widgets/medical_report_tab.h"
#include "core/print/paper_size.h"
#include "core/print/print_service.h"
#include "core/time/clock.h"

#include "features/medical_reports/data/datasources/medical_report_remote_data_source.h"
#include "features/medical_reports/data/repositories/medical_report_repository_impl.h"
#include "features/medical_reports/domain/usecases/medical_report_use_cases.h"
#include "features/medical_reports/presentation/state/medical_report_bloc.h"
#include "features/medical_reports/presentation/state/template_cubit.h"
#include "features/medical_reports/presentation/pages/report_templates_page.h"

#include "core/analytics/analytics_service.h"
#include "core/auth/api_client.h"
#include "core/di/registration.h"
#include "core/di/service_locator.h"
#include "core/navigation/page_registry.h"
#include "core/services/clinic_preferences_service.h"
#include "core/time/random_source.h"

namespace orv {

void registerMedicalReportServices(ServiceLocator& s)
{
    s.registerLazySingleton<MedicalReportRemoteDataSource>([](ServiceLocator& l) {
        // The data source stores just a raw pointer to this HTTP client, so the ApiClient that
        // provides it has to outlive the data source.
        return std::make_shared<MedicalReportRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    s.registerLazySingleton<MedicalReportTemplateRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<MedicalReportTemplateRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    // The arguments are the interface, the implementation, then the dependencies in the order of
    // the implementation's constructor.
    registerLazyOf<MedicalReportRepository, MedicalReportRepositoryImpl, MedicalReportRemoteDataSource,
                   ClinicPreferencesService>(s);
    registerLazyOf<MedicalReportTemplateRepository, MedicalReportTemplateRepositoryImpl,
                   MedicalReportTemplateRemoteDataSource, ClinicPreferencesService>(s);
    // Grouped by the repository the use cases share; a use case listed under the wrong group would
    // not fit its constructor.
    registerUseCases<MedicalReportRepository, GetPatientReportsUseCase, GenerateReportUseCase, SaveReportUseCase,
                     UpdateReportUseCase, SignReportUseCase>(s);
    registerUseCases<MedicalReportTemplateRepository, GetTemplatesUseCase, CreateTemplateUseCase,
                     CreateTemplateFromSampleUseCase, UpdateTemplateUseCase, DeleteTemplateUseCase>(s);
    s.registerFactory<MedicalReportBloc>([](ServiceLocator& l) {
        auto random = l.get<RandomSource>();
        // The bloc receives the random source as *random, without ownership, so the shared pointer
        // is handed to keeping() next to the bloc.
        return keeping(new MedicalReportBloc(l.get<GetPatientReportsUseCase>(), l.get<GenerateReportUseCase>(),
                                             l.get<SaveReportUseCase>(), l.get<UpdateReportUseCase>(),
                                             l.get<SignReportUseCase>(), l.get<AnalyticsService>(), *random),
                       random);
    });
    s.registerFactory<TemplateCubit>([](ServiceLocator& l) {
        return std::make_shared<TemplateCubit>(l.get<GetTemplatesUseCase>(), l.get<CreateTemplateUseCase>(),
                                               l.get<CreateTemplateFromSampleUseCase>(),
                                               l.get<UpdateTemplateUseCase>(), l.get<DeleteTemplateUseCase>());
    });
}

void provideMedicalReportPages(ServiceLocator& s)
{
    ServiceLocator* locator = &s;
    // The cast makes the lambda's return type QWidget* instead of the page's own type.
    s.get<PageRegistry>()->provide(QStringLiteral("ReportTemplatesPage"), [locator](const PageRegistry::Args& args) {
        return static_cast<QWidget*>(new ReportTemplatesPage(locator->get<TemplateCubit>(), args.parent));
    });
}

// The host has two parts that meet at run time: `scope` wraps the workspace's child widget and
// carries the bloc and services, and `body` later finds that scope from its parent and builds the
// tab on it.
void provideMedicalReportTab(VisitTabHosts& hosts, ServiceLocator& l)
{
    ServiceLocator* locator = &l;
    VisitTabHost host;
    host.scope = [locator](const VisitScopeArgs& a, QWidget* child) -> QWidget* {
        // Passed as a factory, so nothing is looked up while the scope is being built.
        MedicalReportScope::Factory make = [locator] { return locator->get<MedicalReportBloc>(); };
        MedicalReportServices services;
        // Also a factory: TemplateCubit is registered as one, so each call gives a separate cubit.
        // The printing services and the clock below are looked up right away.
        services.templates = [locator] { return locator->get<TemplateCubit>(); };
        services.printing = SheetPrinting{locator->get<PaperSizeService>(), locator->get<PrintService>(),
                                          locator->get<ClinicPreferencesService>()};
        services.clock = locator->get<Clock>();
        return new MedicalReportScope(std::move(make), std::move(services), a.patientId,
                                      visitPatientAge(a.patientAge), visitPatientGender(a.patientGender), child);
    };
    host.body = [](const VisitTabBodyArgs& a, QWidget* parent) -> QWidget* {
        MedicalReportScope* scope = MedicalReportScope::of(parent);
        if (!scope || !scope->bloc())
            return visitTabStandIn().body(a, parent);
        return new MedicalReportTab(*scope, a.patientId, a.currentVisitId, a.pastVisitId, a.readOnly, a.patientName,
                                    visitPatientAge(a.patientAge), visitPatientGender(a.patientGender), parent);
    };
    // Moved in last, once both callbacks are set; `host` must not be used after this.
    hosts.provide(VisitTab::report, std::move(host));
}

} // namespace orv
