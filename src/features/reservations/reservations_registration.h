#pragma once

class QWidget;

namespace orv {

class ServiceLocator;

// The Reservations tab under "ReservationWindowsPage", with its holder from
// the container; the shell builds it once per clinic.
void provideReservationPages(ServiceLocator& s);
// Hands the tab built from it a new theme, keeping its holder.
void setReservationPageDark(QWidget* page, bool dark);

} // namespace orv
