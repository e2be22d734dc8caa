#pragma once

namespace orv {

class ServiceLocator;

// The user's notifications: REST source, repository (so one channel for the
// process), state holder and the inert push service once each; a new
// channel source and a new use case per lookup.
void registerNotificationServices(ServiceLocator& locator);

} // namespace orv
