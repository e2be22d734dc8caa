#pragma once

namespace orv {

class ServiceLocator;

// The doctor referrals' data layer, once per process, a use case per
// lookup and the referral tab's state holder.
void registerReferralServices(ServiceLocator& locator);

} // namespace orv
