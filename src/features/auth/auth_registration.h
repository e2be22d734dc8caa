#pragma once

namespace orv {

class ServiceLocator;

// Sign-in: the stored token pair, the sign-in requests and the login
// page's state holder.
void registerAuthServices(ServiceLocator& locator);

} // namespace orv
