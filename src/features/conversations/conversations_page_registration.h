#pragma once
#include "features/conversations/presentation/widgets/inbox_view.h"

namespace orv {

class ServiceLocator;

// Provides "ConversationsPage" (the messaging tab, wide from 600) and
// "ConversationThreadPage" (one conversation over the window, the
// conversation passed with the navigation).
void provideConversationPages(ServiceLocator& locator, InboxViewDeps deps);

} // namespace orv
