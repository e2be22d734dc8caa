#pragma once

class QWidget;

namespace orv {

class ServiceLocator;

// The booking data layer, once per process, a use case per lookup and the
// tab's state holder, which creates the patients of check-ins through the
// patients feature.
void registerReservationServices(ServiceLocator& s);

// The Reservations tab under "ReservationWindowsPage", with its holder from
// the container; the shell builds it once per clinic.
void provideReservationPages(ServiceLocator& s);
// Hands the tab built from it a new theme, keeping its holder.
void setReservationPageDark(QWidget* page, bool dark);

} // namespace orv
