#pragma once

namespace orv {

class ServiceLocator;
class VisitTabHosts;

// The visit's prescription road: data source and repository once per
// process, use cases anew on every lookup, a holder per visit page.
void registerPrescribingServices(ServiceLocator& locator);


// The visit workspace's Prescription tab: it finds the page's visit holder
// itself once shown; the page's prescription holder comes with its arguments.
void providePrescriptionTab(VisitTabHosts& hosts, ServiceLocator& locator);

} // namespace orv
