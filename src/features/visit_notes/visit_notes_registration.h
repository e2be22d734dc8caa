#pragma once

namespace orv {

class ServiceLocator;
class VisitTabHosts;

// The one clinical note of a visit, for the visit page's Notes tab and the
// referral composer: source and repository once per process, a use case and
// a state holder per lookup.
void registerVisitNoteServices(ServiceLocator& locator);


// The visit workspace's Notes tab, over the notes scope the page sets up
// above the workspace.
void provideVisitNotesTab(VisitTabHosts& hosts);

} // namespace orv
