#pragma once

namespace orv {

class ServiceLocator;

// The day's payment summary: data source and repository once per process,
// a use case and a state holder per lookup (one holder per Payments page).
void registerPaymentServices(ServiceLocator& locator);
// Provides "PaymentsWindowsPage" to the page registry.
void providePaymentPages(ServiceLocator& locator);

} // namespace orv
