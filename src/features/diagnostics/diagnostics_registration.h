#pragma once

namespace orv {

class ServiceLocator;

// Provides "DiagnosticsWindowsPage" to the page registry.
void provideDiagnosticsPage(ServiceLocator& locator);

} // namespace orv
