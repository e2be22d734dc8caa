#pragma once

class QWidget;

namespace orv {

class ServiceLocator;
struct AppSidebarV2Deps;

// The patient data layer that the queue, the visit workspace, reservations
// and referrals call: source and repository once per process, a use case and
// a state holder per lookup.
void registerPatientServices(ServiceLocator& locator);

// Provides the Patients tab as "PatientsPage", with its holder from the
// container; the shell builds it once per clinic.
void providePatientsPages(ServiceLocator& locator);
// Hands the tab built from it a new theme, keeping its list and search.
void setPatientsPageDark(QWidget* page, bool dark);
// The sidebar's hooks of the Patients tab: its new theme and its reset when
// the tab is chosen again.
void providePatientsShellTab(AppSidebarV2Deps& deps);

} // namespace orv
