#pragma once

namespace orv {

class ServiceLocator;

// The conversations' REST source and repository, one each for the process
// (the inbox and the thread share its one live connection), a new channel
// source, use case and state holder per lookup.
void registerConversationServices(ServiceLocator& locator);

} // namespace orv
