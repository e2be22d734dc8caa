#pragma once

namespace orv {

class ServiceLocator;
class VisitTabHosts;

// Reports and templates: data sources and repositories once per process;
// use cases, MedicalReportBloc and TemplateCubit anew on every lookup.
void registerMedicalReportServices(ServiceLocator& locator);
// Provides "ReportTemplatesPage" to the page registry, each page with a new
// TemplateCubit.
void provideMedicalReportPages(ServiceLocator& locator);


// The visit workspace's Report tab: the holder comes from the container when
// the scope is first read; each composer gets a template holder of its own.
void provideMedicalReportTab(VisitTabHosts& hosts, ServiceLocator& locator);

} // namespace orv
