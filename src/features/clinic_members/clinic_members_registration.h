#pragma once

namespace orv {

class ServiceLocator;

// The staff source and repository, one each for the process, and a new
// state holder per lookup. Needs the roles repository registered.
void registerClinicMembersServices(ServiceLocator& locator);

} // namespace orv
