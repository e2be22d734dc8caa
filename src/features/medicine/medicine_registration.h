#pragma once

namespace orv {

class ServiceLocator;

// The drug catalogue: data source and repository once per process; use cases
// and one search state holder per lookup, on the container's TimerSource.
void registerMedicineServices(ServiceLocator& locator);

} // namespace orv
