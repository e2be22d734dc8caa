#pragma once

namespace orv {

class AppRouter;

// Builds of the local preset only (ORV_LOCAL_ROUTE_SWITCH): when the
// environment names a route in ORVESSA_OPEN_ROUTE, it is pushed once the
// shell is first reached, so scripts/e2e can show screens no menu opens yet.
// Other builds do nothing.
void openRouteFromEnvironment(AppRouter& router);

} // namespace orv
