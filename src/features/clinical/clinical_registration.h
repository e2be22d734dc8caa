#pragma once

namespace orv {

class ServiceLocator;
class VisitTabHosts;

// The visit workspace's Clinical tab and the patient column's flags block;
// both reach the engine themselves, on every use.
void provideClinicalVisitTabs(VisitTabHosts& hosts);

// The record editors' pick lists, looked up in the container on each use.
void connectClinicalEditors(ServiceLocator& locator);

} // namespace orv
