#pragma once

namespace orv {

class ServiceLocator;

// Reports and templates: data sources and repositories once per process;
// use cases, MedicalReportBloc and TemplateCubit anew on every lookup.
void registerMedicalReportServices(ServiceLocator& locator);

} // namespace orv
