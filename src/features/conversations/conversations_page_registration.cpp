/*
 * Registers builders for the two messaging pages, so a page is made when the registry runs its
 * builder. The inbox page gets closures that fetch its state holders from the locator on demand.
 * Opening a thread pushes the conversation through the router, and the thread builder reads it
 * back from the route's extra value.
 */
#include "features/conversations/conversations_page_registration.h"

#include "features/conversations/presentation/pages/conversation_thread_page.h"
#include "features/conversations/presentation/pages/conversations_page.h"

#include "core/di/service_locator.h"
#include "core/navigation/app_routes.h"
#include "core/navigation/page_registry.h"
#include "core/router/app_router.h"
#include "core/widgets/navigator.h"

#include <QLabel>

namespace orv {

void provideConversationPages(ServiceLocator& s, InboxViewDeps deps)
{
    // Both builders keep this pointer after the function returns, so the locator must outlive
    // them.
    ServiceLocator* locator = &s;
    auto pages = s.get<PageRegistry>();
    pages->provide(QStringLiteral("ConversationsPage"), [locator, deps](const PageRegistry::Args& args) -> QWidget* {
        ConversationsPageDeps page{
            .makeInbox = [locator] { return locator->get<ConversationsInboxBloc>(); },
            .makeThread = [locator] { return locator->get<ConversationThreadBloc>(); },
            .inbox = deps,
            .openThreadPage =
                [](const Conversation& c) {
                    // With no root router the request to open a thread is dropped.
                    if (auto* router = RootNavigator::router())
                        router->push(AppRoutes::conversationThread, c);
                },
        };
        return new ConversationsPage(600, std::move(page), args.parent);
    });
    pages->provide(QStringLiteral("ConversationThreadPage"),
                   [locator, clock = deps.clock](const PageRegistry::Args& args) -> QWidget* {
        // The pointer form of any_cast gives null for an empty or differently typed extra instead
        // of throwing, so the push must carry exactly a Conversation.
        const auto* conversation = std::any_cast<Conversation>(&args.route.extra);
        if (!conversation) {
            // Reached without a conversation (a typed address): nothing to show.
            auto* empty = new QLabel(args.parent);
            empty->setObjectName(QStringLiteral("ConversationThreadPage"));
            return empty;
        }
        return new ConversationThreadPage(*conversation, locator->get<ConversationThreadBloc>(), *clock, args.parent);
    });
}

} // namespace orv
