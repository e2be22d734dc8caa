// Choosing another clinic in the real shell: the home host builds the new
// clinic's shell, whose conversations tab takes its watch, before the old
// shell and its tab go. The service must end with one connection, to the
// new clinic.
#include "app/app_router.h"

#include "core/widgets/windows/app_sidebar_v2.h"
#include "features/conversations/domain/usecases/conversation_use_cases.h"
#include "features/conversations/presentation/state/conversations_inbox_bloc.h"

#include "../features/conversations/conversations_fixture.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace orv {
namespace {

// The conversations tab as far as the connection goes: an inbox holder
// started when the tab is built and closed when it goes.
class InboxTab : public QWidget {
public:
    explicit InboxTab(std::shared_ptr<ConversationRepository> repository)
        : bloc_(std::make_unique<ConversationsInboxBloc>(std::make_shared<WatchConversationsUseCase>(repository),
                                                         std::make_shared<StopWatchingConversationsUseCase>(repository),
                                                         std::make_shared<ReconnectConversationsUseCase>(repository)))
    {
        bloc_->add(ConversationsInboxStarted{});
    }
    ~InboxTab() override { bloc_->close(); }

private:
    std::unique_ptr<ConversationsInboxBloc> bloc_;
};

class ConversationsShellTest : public test::ConversationsFixture {
protected:
    QWidget* shell()
    {
        AppSidebarV2Deps deps;
        deps.pages[4].create = [this](bool) -> QWidget* { return new InboxTab(repository); };
        deps.theme.darkValue = dark.stream();
        deps.clinic.getClinicDisplay = []() -> QCoro::Task<Result<ShellClinicDisplay>> {
            co_return ShellClinicDisplay{QStringLiteral("Clinic"), QStringLiteral("طبيب"), QStringLiteral("Doctor")};
        };
        deps.clinic.revision = &preferences->revision();
        return new AppSidebarV2(std::move(deps));
    }

    StreamController<bool> dark;
};

TEST_F(ConversationsShellTest, ChoosingAnotherClinicInTheShellEndsOnTheNewClinicOnly)
{
    conversations.addConversation(21, Json{{"id", 5}, {"chat_state", "freeform"}});
    QWidget window;
    window.resize(1100, 760);
    auto* home = new HomeHost(&preferences->revision(), [this](QWidget*) { return shell(); }, &window);
    home->resize(window.size());
    window.show();
    ASSERT_TRUE(waitFor([&] { return conversations.sockets(kClinic).size() == 1; }));

    ASSERT_TRUE(preferences->saveClinic(ClinicSelection{.id = 21, .name = QStringLiteral("Other")}));
    ASSERT_TRUE(waitFor([&] { return conversations.openSocketCount() == 1 && conversations.sockets(21).size() == 1; }));
    settle();
    EXPECT_EQ(conversations.openSocketCount(), 1);
    EXPECT_EQ(conversations.sockets(21).size(), 1);
    bool oldOpen = false;
    for (auto* s : conversations.sockets(kClinic))
        oldOpen = oldOpen || s->isOpen();
    EXPECT_FALSE(oldOpen) << "nothing of the old clinic stays connected";
}

} // namespace
} // namespace orv
