#pragma once

namespace orv {

class ServiceLocator;
class VisitTabHosts;

// The lab road: data source and repository once per process; use cases, the
// referral bloc and the catalogue search anew on every lookup.
void registerLabReferralServices(ServiceLocator& locator);


// The visit workspace's Lab tab: one lab scope per patient around the
// workspace; the tab's bodies (live and past visit) find it above them.
void provideLabReferralTab(VisitTabHosts& hosts, ServiceLocator& locator);

} // namespace orv
