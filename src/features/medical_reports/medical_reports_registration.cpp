#include "features/medical_reports/medical_reports_registration.h"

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
        return std::make_shared<MedicalReportRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    s.registerLazySingleton<MedicalReportTemplateRemoteDataSource>([](ServiceLocator& l) {
        return std::make_shared<MedicalReportTemplateRemoteDataSourceImpl>(l.get<ApiClient>()->http());
    });
    registerLazyOf<MedicalReportRepository, MedicalReportRepositoryImpl, MedicalReportRemoteDataSource,
                   ClinicPreferencesService>(s);
    registerLazyOf<MedicalReportTemplateRepository, MedicalReportTemplateRepositoryImpl,
                   MedicalReportTemplateRemoteDataSource, ClinicPreferencesService>(s);
    registerUseCases<MedicalReportRepository, GetPatientReportsUseCase, GenerateReportUseCase, SaveReportUseCase,
                     UpdateReportUseCase, SignReportUseCase>(s);
    registerUseCases<MedicalReportTemplateRepository, GetTemplatesUseCase, CreateTemplateUseCase,
                     CreateTemplateFromSampleUseCase, UpdateTemplateUseCase, DeleteTemplateUseCase>(s);
    s.registerFactory<MedicalReportBloc>([](ServiceLocator& l) {
        auto random = l.get<RandomSource>();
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
    s.get<PageRegistry>()->provide(QStringLiteral("ReportTemplatesPage"), [locator](const PageRegistry::Args& args) {
        return static_cast<QWidget*>(new ReportTemplatesPage(locator->get<TemplateCubit>(), args.parent));
    });
}

} // namespace orv
