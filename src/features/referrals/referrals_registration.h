#pragma once

namespace orv {

class ServiceLocator;
class VisitTabHosts;

// The doctor referrals' data layer, once per process, a use case per
// lookup and the referral tab's state holder.
void registerReferralServices(ServiceLocator& locator);


// The visit workspace's Referral tab: the holder comes from the container
// when the scope is first read; the cards print and keep their links on what
// is handed here.
void provideReferralTab(VisitTabHosts& hosts, ServiceLocator& locator);

} // namespace orv
