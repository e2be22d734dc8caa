#pragma once

namespace orv {

class ServiceLocator;

// The lab road: data source and repository once per process; use cases, the
// referral bloc and the catalogue search anew on every lookup.
void registerLabReferralServices(ServiceLocator& locator);

} // namespace orv
