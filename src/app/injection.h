#pragma once
#include "core/di/service_locator.h"

#include <QString>

namespace orv {

// Fills the process-wide container; called once at start-up, before any
// lookup. Registering constructs nothing.
void configureInjection();

// The one preference file, in the application-support folder.
QString preferenceFilePath();

// Calls every feature's registration function in order, with the
// process-wide pieces registered here around them.
void registerServices(ServiceLocator& locator);
void registerShellServices(ServiceLocator& locator);
void registerSessionServices(ServiceLocator& locator);
void registerClinicalServices(ServiceLocator& locator);
void registerPrintServices(ServiceLocator& locator);
// The visit workspace's tabs, each provided by its feature's registration.
void registerVisitTabHosts(ServiceLocator& locator);
void registerPages(ServiceLocator& locator);
// Lets the clinical entry points reach the engine through the container on
// each use.
void connectClinicalEntryPoints(ServiceLocator& locator);

} // namespace orv
