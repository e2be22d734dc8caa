/*
 * Drives the inbox state holder with events and service frames and checks the state it publishes.
 * A test makes an inbox, adds the started event and waits for loaded, which the first snapshot
 * brings; frames and events after that change the listed rows. Events are handled inside add, so
 * their effect is checked at once, while frames come over a socket and have to be waited for.
 * Where a frame must change nothing, a marker frame is sent behind it and awaited instead.
 */
#include "features/conversations/presentation/state/conversations_inbox_bloc.h"

#include "conversations_fixture.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;

namespace {

class ConversationsInboxBlocTest : public test::ConversationsFixture {
protected:
    // Inboxes made here share the fixture's repository and one emits counter, so with two of them
    // the count is their sum.
    std::unique_ptr<ConversationsInboxBloc> makeInbox()
    {
        auto bloc = std::make_unique<ConversationsInboxBloc>(std::make_shared<WatchConversationsUseCase>(repository),
                                                             std::make_shared<StopWatchingConversationsUseCase>(repository),
                                                             std::make_shared<ReconnectConversationsUseCase>(repository));
        // The bloc is its own context object, so the connection ends with it.
        QObject::connect(bloc.get(), &StateHolderBase::stateChanged, bloc.get(), [this] { ++emits; });
        return bloc;
    }

    // Keeps the state's order, so a comparison checks the sorting as well as which rows are
    // listed.
    static QList<qint64> ids(const ConversationsInboxState& s)
    {
        QList<qint64> out;
        for (const auto& c : s.conversations)
            out << c.id;
        return out;
    }

    // Points into the state's own list and is null for an id not listed. Look the row up again
    // after an event or a frame, as a changed list can leave the old pointer dangling.
    static const Conversation* row(const ConversationsInboxState& s, qint64 id)
    {
        for (const auto& c : s.conversations)
            if (c.id == id)
                return &c;
        return nullptr;
    }

    // A conversation_updated frame for a row of its own, then waits for it:
    // every frame sent before has been handled by then.
    void flushFrames(ConversationsInboxBloc& inbox)
    {
        // A new name for each call, so the wait can't be met by the marker of an earlier one.
        const std::string name = "marker " + std::to_string(++markers);
        // The creation time in 2025 sorts row 77 below a row with a message from 2026, so a flush
        // doesn't push row 1 from the top.
        conversations.push(kClinic, Json{{"type", "conversation_updated"},
                                         {"conversation",
                                          {{"id", 77}, {"patient_name", name}, {"created_at", "2025-01-01T00:00:00Z"}}}});
        // A timeout ends this helper, not the calling test, which carries on with the failure
        // recorded.
        ASSERT_TRUE(waitFor([&] {
            const auto* r = row(inbox.state(), 77);
            return r && r->patientName == QString::fromStdString(name);
        }));
    }

    int emits = 0;
    int markers = 0;
};

// Without lastInboundAt the key is still sent, holding JSON null instead of being left out.
Json conversationRow(qint64 id, const char* createdAt, const char* lastInboundAt = nullptr)
{
    return Json{{"id", id},
                {"patient_phone", "+9647700000000"},
                {"chat_state", "freeform"},
                {"created_at", createdAt},
                {"last_inbound_at", lastInboundAt ? Json(lastInboundAt) : Json()}};
}

Json message(qint64 conversationId, const char* createdAt, const char* body)
{
    return Json{{"conversation_id", conversationId}, {"direction", "inbound"}, {"body", body}, {"created_at", createdAt}};
}

} // namespace

// The sort key is the first of the three times that is present, not the latest of them. Row 1
// sorts at its 10:00 message although its last inbound time is 13:00, and row 2 at 11:00 although
// it was created at 14:00. Row 3 would beat row 5 if the times were compared as text, 12:30
// against 10:30, but in UTC it is 09:30.
TEST_F(ConversationsInboxBlocTest, RowsAreNewestFirstByLastMessageThenLastInboundThenCreationAsInstants)
{
    // id, last message at, last inbound at, created at; offsets compared as instants.
    const struct {
        qint64 id;
        const char* lastMessageAt;
        const char* lastInboundAt;
        const char* createdAt;
    } rows[] = {
        {1, "2026-01-01T10:00:00Z", "2026-01-01T13:00:00Z", "2026-01-01T08:00:00Z"}, // 10:00
        {2, nullptr, "2026-01-01T11:00:00Z", "2026-01-01T14:00:00Z"},                 // 11:00
        {3, nullptr, nullptr, "2026-01-01T12:30:00+03:00"},                           // 09:30
        {4, "2026-01-01T13:30:00+02:00", nullptr, "2026-01-01T07:00:00Z"},            // 11:30
        {5, nullptr, nullptr, "2026-01-01T10:30:00Z"},                                // 10:30
    };
    for (const auto& r : rows) {
        // SetUp has already stored ids 1 and 2. Adding them again replaces those rows, so five are
        // listed, not seven.
        conversations.addConversation(kClinic, conversationRow(r.id, r.createdAt, r.lastInboundAt));
        if (r.lastMessageAt)
            conversations.addMessage(kClinic, message(r.id, r.lastMessageAt, "hi"));
    }
    auto inbox = makeInbox();
    inbox->add(ConversationsInboxStarted{});
    // No event loop has run since add, so loading is set while the event is handled.
    EXPECT_EQ(inbox->state().status, InboxStatus::loading);
    ASSERT_TRUE(waitFor([&] { return inbox->state().status == InboxStatus::loaded; }));
    // By key: 11:30, 11:00, 10:30, 10:00, 09:30.
    EXPECT_EQ(ids(inbox->state()), (QList<qint64>{4, 2, 5, 1, 3}));

    // A new row is placed by its key; a known one is replaced where it is, then sorted.
    conversations.push(kClinic, Json{{"type", "conversation_updated"},
                                     {"conversation", conversationRow(6, "2026-01-01T00:00:00Z", "2026-01-01T11:15:00Z")}});
    ASSERT_TRUE(waitFor([&] { return inbox->state().conversations.size() == 6; }));
    // Row 6 has no last message, so its last inbound time of 11:15 places it between row 4 at
    // 11:30 and row 2 at 11:00.
    EXPECT_EQ(ids(inbox->state()), (QList<qint64>{4, 6, 2, 5, 1, 3}));
    // Row 3 had only its creation time, 09:30 in UTC. The new last inbound time takes over as its
    // key, and 12:45 passes row 4 at 11:30.
    Json moved = conversationRow(3, "2026-01-01T12:30:00+03:00", "2026-01-01T12:45:00Z");
    moved["patient_name"] = "Moved";
    conversations.push(kClinic, Json{{"type", "conversation_updated"}, {"conversation", moved}});
    ASSERT_TRUE(waitFor([&] { return inbox->state().conversations.first().id == 3; }));
    EXPECT_EQ(ids(inbox->state()), (QList<qint64>{3, 4, 6, 2, 5, 1}));
    EXPECT_EQ(inbox->state().conversations.first().patientName, QStringLiteral("Moved"));
}

// A message becomes a row's last one if the row is listed and the message isn't earlier than the
// one it has. At equal instants the arriving message wins.
TEST_F(ConversationsInboxBlocTest, AMessageUpdatesOnlyAListedRowAndNeverOneWithANewerMessage)
{
    conversations.addMessage(kClinic, Json{{"id", 1000}, {"conversation_id", 1}, {"direction", "inbound"},
                                           {"body", "first"}, {"created_at", "2026-01-01T10:00:00Z"}});
    auto inbox = makeInbox();
    inbox->add(ConversationsInboxStarted{});
    ASSERT_TRUE(waitFor([&] { return inbox->state().status == InboxStatus::loaded; }));

    // The cases share one inbox and build on each other, so their order matters. The third,
    // 13:00+03:00, is 10:00 in UTC, equal to the first message, and replaces it; the fourth then
    // replaces the third.
    const struct {
        const char* name;
        qint64 conversationId;
        const char* createdAt;
        const char* expectedBody; // of row 1's last message afterwards
    } cases[] = {
        {"unlisted conversation", 99, "2026-01-01T11:00:00Z", "first"},
        {"older than the row's last", 1, "2026-01-01T09:59:59Z", "first"},
        {"same instant in another zone", 1, "2026-01-01T13:00:00+03:00", "same instant in another zone"},
        {"newer", 1, "2026-01-01T10:05:00Z", "newer"},
    };
    for (const auto& c : cases) {
        conversations.pushMessage(kClinic, message(c.conversationId, c.createdAt, c.name));
        // Two of the cases change nothing, which can't be waited for. Once the marker behind the
        // message shows up, the message has been handled too.
        flushFrames(*inbox);
        const auto* one = row(inbox->state(), 1);
        ASSERT_TRUE(one && one->lastMessage) << c.name;
        EXPECT_EQ(one->lastMessage->body, QString::fromLatin1(c.expectedBody)) << c.name;
        EXPECT_EQ(row(inbox->state(), 99), nullptr) << c.name;
    }
    // The chat state follows conversation updates only.
    EXPECT_EQ(row(inbox->state(), 1)->chatState, ChatState::Freeform);
    EXPECT_EQ(inbox->state().conversations.first().id, 1);
}

TEST_F(ConversationsInboxBlocTest, WithdrawnAccessIsAnErrorOnlyWithoutRowsAndARefreshRecovers)
{
    // No rows yet: the inbox shows the error.
    conversations.withdrawAccess(kClinic);
    auto inbox = makeInbox();
    inbox->add(ConversationsInboxStarted{});
    ASSERT_TRUE(waitFor([&] { return inbox->state().status == InboxStatus::error; }));
    EXPECT_EQ(inbox->state().error, Failure::wsForbidden());

    conversations.restoreAccess(kClinic);
    inbox->add(ConversationsInboxRefreshed{});
    // The flag is set and the old error dropped inside add, before the service can answer.
    EXPECT_TRUE(inbox->state().isRefreshing);
    EXPECT_FALSE(inbox->state().error);
    ASSERT_TRUE(waitFor([&] { return inbox->state().status == InboxStatus::loaded; }));
    EXPECT_FALSE(inbox->state().isRefreshing);
    EXPECT_EQ(inbox->state().conversations.size(), 2);

    // Rows listed: they stay, with the error beside them.
    conversations.withdrawAccess(kClinic);
    // The status stays loaded here, so the wait has to be for the error itself.
    ASSERT_TRUE(waitFor([&] { return inbox->state().error.has_value(); }));
    EXPECT_EQ(inbox->state().status, InboxStatus::loaded);
    EXPECT_EQ(inbox->state().error, Failure::wsForbidden());
    EXPECT_EQ(inbox->state().conversations.size(), 2);
    EXPECT_FALSE(inbox->state().isRefreshing);
}

TEST_F(ConversationsInboxBlocTest, ASecondStartNeitherWatchesNorEmitsAndCloseReleasesTheOneWatch)
{
    auto inbox = makeInbox();
    // Shares the repository with the first inbox. Closing it must not give back the watch that the
    // first one holds.
    auto idle = makeInbox();
    inbox->add(ConversationsInboxStarted{});
    ASSERT_TRUE(waitFor([&] { return inbox->state().status == InboxStatus::loaded; }));
    const int before = emits;
    inbox->add(ConversationsInboxStarted{});
    EXPECT_EQ(emits, before);

    inbox->add(ConversationsInboxSelected{4242});
    // Selecting doesn't check the list: 4242 is kept although no such row exists.
    EXPECT_EQ(inbox->state().selectedId, 4242);

    // The service's end of the one connection. Its closed signal shows when the client has let go
    // of the watch.
    FakeSocket* peer = service.lastSocket();
    bool closed = false;
    QObject::connect(peer, &FakeSocket::closed, peer, [&closed] { closed = true; });
    // Never started: it holds no watch to give back.
    idle->close();
    // There is no condition to wait for when nothing should happen, so a fixed pause gives a wrong
    // close time to arrive.
    settle();
    EXPECT_FALSE(closed);
    inbox->close();
    ASSERT_TRUE(waitFor([&] { return closed; }));
    // Neither the second start nor the idle inbox opened a connection of its own.
    EXPECT_EQ(socketsOpened(), 1);
}

TEST_F(ConversationsInboxBlocTest, ATouchChangesOnlyTheChatStateOfAListedRow)
{
    conversations.addMessage(kClinic, message(1, "2026-01-01T10:00:00Z", "newest"));
    conversations.addMessage(kClinic, message(2, "2026-01-01T09:00:00Z", "older"));
    auto inbox = makeInbox();
    inbox->add(ConversationsInboxStarted{});
    ASSERT_TRUE(waitFor([&] { return inbox->state().status == InboxStatus::loaded; }));
    ASSERT_EQ(ids(inbox->state()), (QList<qint64>{1, 2}));

    // The thread's copy of row 1, taken before its newest message, now templates only.
    Conversation stale = *row(inbox->state(), 1);
    // Changes the test's own copy, not the listed row, so the two differ in three fields, of which
    // only the chat state may be taken over.
    stale.lastMessage.reset();
    stale.patientName = QStringLiteral("Stale name");
    stale.chatState = ChatState::TemplateOnly;
    inbox->add(ConversationsInboxConversationTouched{stale});
    // Looked up anew, because the event may have replaced the row.
    const auto* one = row(inbox->state(), 1);
    EXPECT_EQ(one->chatState, ChatState::TemplateOnly);
    ASSERT_TRUE(one->lastMessage);
    EXPECT_EQ(one->lastMessage->body, QStringLiteral("newest"));
    EXPECT_EQ(one->patientName, QStringLiteral("Zainab Kareem"));
    EXPECT_EQ(ids(inbox->state()), (QList<qint64>{1, 2}));

    // A conversation not listed is added whole.
    Conversation fresh = stale;
    fresh.id = 5;
    // Created at 09:30, between the newest messages of row 1 (10:00) and row 2 (09:00), and
    // expected between them.
    fresh.createdAt = parseServiceInstant(QStringLiteral("2026-01-01T09:30:00Z")).value();
    inbox->add(ConversationsInboxConversationTouched{fresh});
    EXPECT_EQ(ids(inbox->state()), (QList<qint64>{1, 5, 2}));
}
