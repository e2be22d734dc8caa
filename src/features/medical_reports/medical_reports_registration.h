#pragma once

namespace orv {

class ServiceLocator;

// Reports and templates: data sources and repositories once per process;
// use cases, MedicalReportBloc and TemplateCubit anew on every lookup.
void registerMedicalReportServices(ServiceLocator& locator);
// Provides "ReportTemplatesPage" to the page registry, each page with a new
// TemplateCubit.
void provideMedicalReportPages(ServiceLocator& locator);

} // namespace orv
