#pragma once

namespace orv {

class ServiceLocator;

// The one clinical note of a visit, for the visit page's Notes tab and the
// referral composer: source and repository once per process, a use case and
// a state holder per lookup.
void registerVisitNoteServices(ServiceLocator& locator);

} // namespace orv
