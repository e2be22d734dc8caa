/*
 * Drives a conversation thread's state holder against a fake service and a virtual clock, and
 * checks the list, status and errors it publishes. Opening a thread loads page 1 over HTTP and
 * joins the live channel; events then send, resend or load older pages while the fake answers or
 * pushes frames. A send can be settled by its HTTP answer or by the channel, so scripted delays
 * decide which comes first. Those delays run on the virtual clock, so a test waits until a request
 * has reached the service before it advances time. Waits look for an expected change, and settle()
 * comes before checks that nothing more happened.
 */
#include "features/conversations/presentation/state/conversation_thread_bloc.h"
#include "features/conversations/presentation/state/conversations_inbox_bloc.h"

#include "conversations_fixture.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

// Scripts are registered under the route pattern with its placeholders, and GET and POST share it,
// so the method tells a page load from a send. The counting helpers use the concrete path instead.
const QString kMessagesPath = QStringLiteral("/{clinicId}/conversations/{conversationId}/messages/");

// Builds threads on the fixture's repository and counts their emissions. The helpers either script
// what the service answers next or read back what it was asked and what the thread now lists.
class ConversationThreadBlocTest : public test::ConversationsFixture {
protected:
    std::unique_ptr<ConversationThreadBloc> makeThread()
    {
        // The four use cases share the fixture's one repository, which lets a thread and an inbox
        // built on it use the same channel connection. The clock passed last is the one the tests
        // advance.
        auto bloc = std::make_unique<ConversationThreadBloc>(
            std::make_shared<GetConversationMessagesUseCase>(repository), std::make_shared<SendMessageUseCase>(repository),
            std::make_shared<WatchConversationsUseCase>(repository),
            std::make_shared<StopWatchingConversationsUseCase>(repository), time);
        // The bloc is also the context of the connection, so the counting stops when the bloc is
        // destroyed. The lambda writes to the fixture, which outlives the blocs held in a test's
        // body.
        QObject::connect(bloc.get(), &StateHolderBase::stateChanged, bloc.get(), [this] { ++emits; });
        return bloc;
    }

    // The conversation as the inbox would hand it over, from the service's row.
    Conversation conversationOf(qint64 id)
    {
        Conversation c;
        c.id = id;
        c.patientName = QStringLiteral("Zainab Kareem");
        // Freeform makes the thread offer sending whatever the service holds for this
        // conversation. The closed window test depends on the two disagreeing.
        c.chatState = ChatState::Freeform;
        return c;
    }

    // An open thread on conversation `id` as the first watcher: page 1
    // loaded, and loaded again for the snapshot of the new connection.
    std::unique_ptr<ConversationThreadBloc> openThread(qint64 id = 1)
    {
        auto thread = makeThread();
        const int before = emits;
        thread->add(ThreadOpened{conversationOf(id)});
        // Waiting for the loaded status alone would return too early, with the snapshot's reload
        // still under way and able to replace the list during the test. After the third emission
        // page 1 has been requested twice, and the request counts in the tests start from that 2.
        EXPECT_TRUE(waitFor([&] { return emits >= before + 3; }));
        EXPECT_EQ(thread->state().status, ThreadStatus::loaded);
        return thread;
    }

    // Counts page loads of any page number, including those answered by a script. With the two
    // made by openThread(), one older page brings the count to 3.
    int pageRequests(qint64 id = 1) const
    {
        return service.countOf(QStringLiteral("GET"), QStringLiteral("/11/conversations/%1/messages/").arg(id));
    }

    // Keeps the list order, so a comparison checks placement and duplicates as well as presence.
    // Negative ids are local copies, positive ones come from the service.
    static QList<qint64> ids(const ConversationThreadState& s)
    {
        QList<qint64> out;
        for (const auto& m : s.messages)
            out << m.id;
        return out;
    }

    // Returns null when the id is not listed. The pointer leads into the list of `s`, so it must
    // not be used after that list has changed.
    static const ConversationMessage* find(const ConversationThreadState& s, qint64 id)
    {
        for (const auto& m : s.messages)
            if (m.id == id)
                return &m;
        return nullptr;
    }

    // The service's stored copy of an outbound reply.
    static Json stored(qint64 id, const char* body)
    {
        return Json{{"id", id},           {"conversation_id", 1}, {"direction", "outbound"},
                    {"body", body},       {"message_type", "freeform"}, {"status", "sent"},
                    {"created_at", "2026-01-01T09:00:00Z"}};
    }

    // A send answered after `delay` with the given stored copy (the route does not run).
    void holdSend(const Json& answer, std::chrono::milliseconds delay = 1s)
    {
        // As the route is skipped, the service neither stores the reply nor pushes it on the
        // channel. The thread can then learn of it only from this answer, unless the test pushes a
        // copy itself.
        service.script(QStringLiteral("POST"), kMessagesPath, FakeScript{.status = 201, .body = answer, .delay = delay});
    }

    // A send the service answers only after the client's 30 s time-out.
    void timeOutSend() { holdSend(stored(999, "too late"), 60s); }

    // Sends the same kind of frame that a new connection starts with, which makes an open thread
    // reload page 1 without a reconnect.
    void pushSnapshot() { conversations.push(kClinic, Json{{"type", "snapshot"}, {"entries", conversations.inbox(kClinic)}}); }

    int sends() const
    {
        return service.countOf(QStringLiteral("POST"), QStringLiteral("/11/conversations/1/messages/"));
    }

    // Runs on for the whole test, opening included, so checks compare it with a value taken just
    // before the step they look at.
    int emits = 0;
};

} // namespace

// Two texts get the ids -1 and -2 in the order they were sent. The third is only white space, so
// it adds no row and uses no id, which is why the counter stays at 2.
TEST_F(ConversationThreadBlocTest, ASendListsATrimmedPendingCopyWithTheNextTemporaryId)
{
    auto thread = openThread();
    holdSend(stored(500, "hello"), 10s);
    holdSend(stored(501, "again"), 10s);
    // Moves the clock away from the time of the opening, so the creation time checked below has to
    // be read when the text is sent.
    time.advance(20s);
    thread->add(ThreadSendRequested{QStringLiteral(" \t hello \n")});
    thread->add(ThreadSendRequested{QStringLiteral("again")});
    thread->add(ThreadSendRequested{QStringLiteral(" \n\t ")});

    const auto& s = thread->state();
    ASSERT_EQ(s.messages.size(), 2);
    const ConversationMessage& first = s.messages[0];
    EXPECT_EQ(first.id, -1);
    EXPECT_EQ(first.body, QStringLiteral("hello"));
    EXPECT_EQ(first.status, MessageStatus::Pending);
    EXPECT_EQ(first.direction, MessageDirection::Outbound);
    EXPECT_TRUE(first.isLocal);
    EXPECT_EQ(first.conversationId, 1);
    EXPECT_EQ(first.createdAt, wireInstantFrom(time.now()));
    EXPECT_EQ(s.messages[1].id, -2);
    EXPECT_EQ(thread->temporaryIdCounter(), 2);
    // Both requests must be at the service before the clock moves, as their 10 s delays are to end
    // in the same step. It also shows that the second send does not wait for the first one's
    // answer.
    ASSERT_TRUE(waitFor([&] { return sends() == 2; }));

    time.advance(10s);
    // The answers take the places of -1 and -2 and bring the service's ids, so the order of
    // sending is kept.
    ASSERT_TRUE(waitFor([&] { return ids(thread->state()) == (QList<qint64>{500, 501}); }));
    EXPECT_FALSE(thread->state().messages[0].isLocal);
}

// The answer and the channel both carry the stored reply under one id. Whichever comes second has
// to find that id already listed and add nothing, or the reply would show twice.
TEST_F(ConversationThreadBlocTest, TheStoredCopyReplacesTheLocalOneWhicheverArrivesFirst)
{
    auto thread = openThread();

    // The channel's copy first: the service stores and pushes it, its answer waits.
    service.script(QStringLiteral("POST"), kMessagesPath, FakeScript{.delay = 1s});
    thread->add(ThreadSendRequested{QStringLiteral("via channel")});
    // A positive id while the answer is still held back proves that the channel's copy took the
    // local row's place.
    ASSERT_TRUE(waitFor([&] { return !thread->state().messages.isEmpty() && thread->state().messages[0].id > 0; }));
    const qint64 channelId = thread->state().messages[0].id;
    time.advance(1s);
    ASSERT_TRUE(waitFor([&] { return thread->state().messages.size() == 1 && !find(thread->state(), -1); }));
    // Gives the late answer time to be handled. The size check above can already hold before it
    // arrives, so it would not reveal a second row added afterwards.
    settle();
    EXPECT_EQ(ids(thread->state()), (QList<qint64>{channelId}));

    // The answer first: the channel's copy of the same id is then ignored.
    holdSend(stored(700, "via answer"), 0ms);
    thread->add(ThreadSendRequested{QStringLiteral("via answer")});
    ASSERT_TRUE(waitFor([&] { return find(thread->state(), 700) != nullptr; }));
    conversations.pushMessage(kClinic, stored(700, "via answer"));
    // Message 701 follows the repeated 700 on the same channel, so once it is listed the repeat
    // has been dealt with. Waiting for 700 itself would prove nothing, as it is listed already.
    conversations.pushMessage(kClinic, Json{{"id", 701}, {"conversation_id", 1}, {"direction", "inbound"},
                                            {"body", "thanks"}, {"created_at", "2026-01-01T09:01:00Z"}});
    ASSERT_TRUE(waitFor([&] { return find(thread->state(), 701) != nullptr; }));
    EXPECT_EQ(ids(thread->state()), (QList<qint64>{channelId, 700, 701}));
}

// The channel's copy does not name the temporary id, so a local row is matched by direction and
// text. With two equal texts the earlier row is taken: 800 replaces -1 and leaves -2 for the reply
// still to come.
TEST_F(ConversationThreadBlocTest, TheChannelCopyTakesTheFirstPendingLocalOfEqualText)
{
    auto thread = openThread();
    // The clock is not advanced in this test, so neither answer arrives and a replacement can come
    // only from the channel.
    holdSend(stored(800, "same"), 10s);
    holdSend(stored(801, "same"), 10s);
    thread->add(ThreadSendRequested{QStringLiteral("same")});
    thread->add(ThreadSendRequested{QStringLiteral("same")});
    ASSERT_EQ(ids(thread->state()), (QList<qint64>{-1, -2}));

    // An inbound message of equal text never takes a local's place.
    conversations.push(kClinic, Json{{"type", "message"},
                                     {"message", {{"id", 799}, {"conversation_id", 1}, {"direction", "inbound"},
                                                  {"body", "same"}, {"created_at", "2026-01-01T09:00:00Z"}}}});
    conversations.push(kClinic, Json{{"type", "message"}, {"message", stored(800, "same")}});
    ASSERT_TRUE(waitFor([&] { return find(thread->state(), 800) != nullptr; }));
    // The inbound 799 was pushed first but went to the end of the list, as it may not match a
    // local row. The outbound 800 then took the place of -1 at the front.
    EXPECT_EQ(ids(thread->state()), (QList<qint64>{800, -2, 799}));
    EXPECT_EQ(find(thread->state(), -2)->status, MessageStatus::Pending);
}

// A refused send has to remove the local row, close the window, set the error and hand the text
// back together. Spread over several emissions, a listener could see the row gone before its text
// is restored.
TEST_F(ConversationThreadBlocTest, AClosedReplyWindowTakesTheTextBackInOneEmission)
{
    // The service knows conversation 2 takes templates only; the thread still thinks it is open.
    auto thread = openThread(2);
    ASSERT_TRUE(thread->state().canSend());
    thread->add(ThreadSendRequested{QStringLiteral("  are you there?  ")});
    // Taken after the local row has been listed, so the single further emission expected below is
    // the refusal alone.
    const int afterLocal = emits;
    ASSERT_TRUE(waitFor([&] { return thread->state().effectTick == 1; }));
    settle();
    EXPECT_EQ(emits, afterLocal + 1);
    const auto& s = thread->state();
    EXPECT_TRUE(s.messages.isEmpty());
    EXPECT_EQ(s.conversation->chatState, ChatState::TemplateOnly);
    EXPECT_FALSE(s.canSend());
    EXPECT_EQ(s.sendError, (Failure{FailureKind::Validation, QStringLiteral("MESSAGING_WINDOW_CLOSED")}));
    // The draft comes back trimmed, as it was sent, without the spaces typed around it.
    EXPECT_EQ(s.restoredDraft, QStringLiteral("are you there?"));
    EXPECT_EQ(s.headerName, QStringLiteral("Zainab Kareem"));

    // The window reopens: the refusal is cleared.
    Json reopened{{"id", 2}, {"chat_state", "freeform"}, {"patient_name", "Omar Haddad"}};
    // The push carries the service's current row, so that row is changed first. It also has
    // another patient name, which shows that the header follows the update.
    conversations.addConversation(kClinic, reopened);
    conversations.pushConversationUpdated(kClinic, 2);
    ASSERT_TRUE(waitFor([&] { return thread->state().canSend(); }));
    EXPECT_FALSE(thread->state().sendError);
    EXPECT_FALSE(thread->state().restoredDraft);
    EXPECT_EQ(thread->state().headerName, QStringLiteral("Omar Haddad"));
    // The tick counts refusals to act on once, such as putting a draft back. Clearing the error
    // must not raise it, or a listener would act again with no draft to restore.
    EXPECT_EQ(thread->state().effectTick, 1);
}

// A failed row keeps its id and place through the resend, so the stored reply ends up where the
// text was first written and not below messages that came later.
TEST_F(ConversationThreadBlocTest, AFailedSendIsResentWithItsIdAndPlaceUntilItIsStored)
{
    auto thread = openThread();
    timeOutSend();
    thread->add(ThreadSendRequested{QStringLiteral("lost")});
    ASSERT_TRUE(waitFor([&] { return sends() == 1; }));
    // 30 s is where the client gives up, while the scripted answer is due at 60 s, so the row
    // fails without any answer.
    time.advance(30s);
    ASSERT_TRUE(waitFor([&] { return thread->state().messages[0].status == MessageStatus::Failed; }));
    EXPECT_EQ(thread->state().messages[0].id, -1);
    // This inbound message lands behind the failed row. Without it the list would have one entry
    // and could not show whether a resend moves that row to the end.
    conversations.pushMessage(kClinic, Json{{"id", 900}, {"conversation_id", 1}, {"direction", "inbound"},
                                            {"body", "hello?"}, {"created_at", "2026-01-01T09:01:00Z"}});
    ASSERT_TRUE(waitFor([&] { return thread->state().messages.size() == 2; }));

    // Unknown ids and messages without text are not resent.
    thread->add(ThreadResendRequested{-7});
    EXPECT_EQ(sends(), 1);

    holdSend(stored(901, "lost"));
    thread->add(ThreadResendRequested{-1});
    EXPECT_EQ(ids(thread->state()), (QList<qint64>{-1, 900}));
    // The row turns pending again as soon as the resend is asked for, before the request has
    // reached the service.
    EXPECT_EQ(thread->state().messages[0].status, MessageStatus::Pending);
    ASSERT_TRUE(waitFor([&] { return sends() == 2; }));
    time.advance(1s);
    ASSERT_TRUE(waitFor([&] { return find(thread->state(), 901) != nullptr; }));
    EXPECT_EQ(ids(thread->state()), (QList<qint64>{901, 900}));
    // Still 1, because the resend went out under -1 and did not draw a new temporary id.
    EXPECT_EQ(thread->temporaryIdCounter(), 1);
}

// The steps run on one thread and build on each other, so their order matters: the reason set by
// the second step is what the later three expect to find.
TEST_F(ConversationThreadBlocTest, StatusUpdatesKeepAFailureReasonUntilAnotherFailureNamesOne)
{
    conversations.addMessage(kClinic, stored(950, "tick"));
    auto thread = openThread();
    ASSERT_TRUE(find(thread->state(), 950));
    const struct {
        qint64 id;
        const char* status;
        std::optional<QString> error;
        MessageStatus expected;
        std::optional<QString> reason;
    } steps[] = {
        {950, "delivered", QStringLiteral("ignored unless failed"), MessageStatus::Delivered, std::nullopt},
        {950, "failed", QStringLiteral("blocked by the patient"), MessageStatus::Failed, QStringLiteral("blocked by the patient")},
        {950, "read", std::nullopt, MessageStatus::Read, QStringLiteral("blocked by the patient")},
        {950, "failed", std::nullopt, MessageStatus::Failed, QStringLiteral("blocked by the patient")},
        {12345, "read", std::nullopt, MessageStatus::Failed, QStringLiteral("blocked by the patient")},
    };
    for (const auto& step : steps) {
        const int before = emits;
        conversations.pushMessageStatus(kClinic, 1, step.id, QString::fromLatin1(step.status), step.error);
        // Another conversation's update comes after it on the channel.
        conversations.pushMessageStatus(kClinic, 2, 950, QStringLiteral("sent"));
        conversations.pushMessage(kClinic, Json{{"conversation_id", 1}, {"direction", "inbound"}, {"body", "marker"},
                                                {"created_at", "2026-01-01T09:00:00Z"}});
        // The marker gives even the step with the unlisted id something to wait for. From the
        // second step on the last row is already a marker, so the emission count is needed as
        // well.
        ASSERT_TRUE(waitFor([&] { return emits > before && thread->state().messages.last().body == QStringLiteral("marker"); }));
        const auto* m = find(thread->state(), 950);
        EXPECT_EQ(m->status, step.expected) << step.status;
        EXPECT_EQ(m->failureReason, step.reason) << step.status;
    }
}

// Page 1 holds the newest messages, 71 to 120, and page 2 holds 21 to 70. More is offered while
// page number times page size is below the total: 50 and 100 are below 120, 150 is not.
TEST_F(ConversationThreadBlocTest, OlderPagesArePutBeforeTheListWithoutDuplicatesUntilTheEnd)
{
    // Conversation 1 with 120 messages: pages of 50.
    for (int n = 1; n <= 120; ++n)
        conversations.addMessage(kClinic, Json{{"id", n}, {"conversation_id", 1}, {"direction", "inbound"},
                                               {"body", "m"}, {"created_at", "2026-01-01T08:00:00Z"}});
    auto thread = openThread();
    ASSERT_EQ(thread->state().messages.size(), 50);
    EXPECT_EQ(thread->state().messages.first().id, 71);
    EXPECT_TRUE(thread->state().hasOlder);

    // Page 2 (100 < 120); a second request while it loads is not sent.
    service.script(QStringLiteral("GET"), kMessagesPath, FakeScript{.delay = 1s});
    thread->add(ThreadLoadOlder{});
    thread->add(ThreadLoadOlder{});
    EXPECT_TRUE(thread->state().isLoadingOlder);
    ASSERT_TRUE(waitFor([&] { return pageRequests() == 3; }));
    time.advance(1s);
    ASSERT_TRUE(waitFor([&] { return !thread->state().isLoadingOlder; }));
    // Two loads from the opening and one for page 2; a second request let through would make it 4.
    EXPECT_EQ(pageRequests(), 3);
    EXPECT_EQ(thread->state().messages.size(), 100);
    EXPECT_EQ(thread->state().messages.first().id, 21);
    EXPECT_EQ(thread->state().oldestPage, 2);
    EXPECT_TRUE(thread->state().hasOlder);

    // A page of one new and one listed message: only the new one is added.
    service.script(QStringLiteral("GET"), kMessagesPath,
                   FakeScript{.status = 200,
                              .body = Json{{"results", Json::array({Json{{"id", 20}, {"conversation_id", 1},
                                                                        {"direction", "inbound"}, {"body", "m"},
                                                                        {"created_at", "2026-01-01T08:00:00Z"}},
                                                                   Json{{"id", 21}, {"conversation_id", 1},
                                                                        {"direction", "inbound"}, {"body", "m"},
                                                                        {"created_at", "2026-01-01T08:00:00Z"}}})},
                                           {"total", 120}, {"page", 3}, {"page_size", 50}}});
    // Message 21 heads the list already, so the page adds only 20 and the size goes from 100 to
    // 101. Pages can overlap like this when new messages shift the older ones between two loads.
    thread->add(ThreadLoadOlder{});
    ASSERT_TRUE(waitFor([&] { return thread->state().oldestPage == 3; }));
    EXPECT_EQ(thread->state().messages.size(), 101);
    EXPECT_EQ(thread->state().messages[0].id, 20);
    EXPECT_EQ(thread->state().messages[1].id, 21);
    EXPECT_FALSE(thread->state().hasOlder); // 150 >= 120
}

// An empty page must end paging by itself, because the counts may be unable to: with a page size
// of 0, 2 * 0 stays below 80 at any page number.
TEST_F(ConversationThreadBlocTest, AnEmptyOlderPageEndsPaging)
{
    // Page 1 for the opening and for the first snapshot.
    service.script(QStringLiteral("GET"), kMessagesPath,
                   FakeScript{.status = 200,
                              .body = Json{{"results", Json::array({stored(5, "a")})}, {"total", 80}, {"page", 1},
                                           {"page_size", 50}},
                              .times = 2});
    auto thread = openThread();
    ASSERT_TRUE(thread->state().hasOlder);

    // No "page_size" and no items: read as a page of size 0, which never ends by its counts.
    service.script(QStringLiteral("GET"), kMessagesPath,
                   FakeScript{.status = 200, .body = Json{{"results", Json::array()}, {"total", 80}, {"page", 2}}});
    thread->add(ThreadLoadOlder{});
    ASSERT_TRUE(waitFor([&] { return thread->state().oldestPage == 2; }));
    EXPECT_FALSE(thread->state().hasOlder);
    thread->add(ThreadLoadOlder{});
    settle();
    // Two loads from the opening and one older page. The last request was dropped because nothing
    // older is left.
    EXPECT_EQ(pageRequests(), 3);
}

// A reload replaces the stored messages with the service's page and puts the local rows after them
// in their own order. Without that, a text not yet stored would vanish on a reconnect.
TEST_F(ConversationThreadBlocTest, ASnapshotReloadsPageOneAndKeepsLocalCopiesStillPendingOrFailed)
{
    conversations.addMessage(kClinic, stored(10, "old"));
    auto thread = openThread();
    service.script(QStringLiteral("POST"), kMessagesPath, FakeScript{.status = 503, .body = Json::object()});
    thread->add(ThreadSendRequested{QStringLiteral("failed one")});
    ASSERT_TRUE(waitFor([&] { return find(thread->state(), -1)->status == MessageStatus::Failed; }));
    // Still pending when the snapshot comes, then lost to a time-out.
    timeOutSend();
    thread->add(ThreadSendRequested{QStringLiteral("pending one")});
    // The send must be under way before the snapshot, so that the reload meets a pending row and
    // the time-out later has to find that same row in the new list.
    ASSERT_TRUE(waitFor([&] { return sends() == 2; }));

    conversations.addMessage(kClinic, stored(11, "new on the service"));
    pushSnapshot();
    ASSERT_TRUE(waitFor([&] { return find(thread->state(), 11) != nullptr; }));
    EXPECT_EQ(ids(thread->state()), (QList<qint64>{10, 11, -1, -2}));
    EXPECT_EQ(find(thread->state(), -2)->status, MessageStatus::Pending);

    // Its text is not lost when the send then fails.
    time.advance(30s);
    ASSERT_TRUE(waitFor([&] { return find(thread->state(), -2)->status == MessageStatus::Failed; }));
    EXPECT_EQ(find(thread->state(), -2)->body, QStringLiteral("pending one"));

    // A reload that already lists the stored reply: its local copy goes when the answer comes.
    holdSend(stored(12, "third"));
    thread->add(ThreadSendRequested{QStringLiteral("third")});
    ASSERT_TRUE(waitFor([&] { return sends() == 3; }));
    conversations.addMessage(kClinic, stored(12, "third"));
    pushSnapshot();
    ASSERT_TRUE(waitFor([&] { return find(thread->state(), 12) != nullptr; }));
    // The reload does not match rows by text, so 12 and its local copy -3 stand side by side for a
    // while. Only the answer links the two; as 12 is listed by then, -3 is removed and not
    // replaced.
    EXPECT_EQ(ids(thread->state()), (QList<qint64>{10, 11, 12, -1, -2, -3}));
    time.advance(1s);
    ASSERT_TRUE(waitFor([&] { return find(thread->state(), -3) == nullptr; }));
    EXPECT_EQ(ids(thread->state()), (QList<qint64>{10, 11, 12, -1, -2}));

    // A reload that fails changes nothing.
    service.script(QStringLiteral("GET"), kMessagesPath, FakeScript{.status = 500, .body = Json::object()});
    const int before = emits;
    pushSnapshot();
    // Two loads from the opening, one for each of the two earlier snapshots, and this failing one.
    // Waiting for it shows that the reload was really tried before silence is checked.
    ASSERT_TRUE(waitFor([&] { return pageRequests() == 5; }));
    settle();
    EXPECT_EQ(emits, before);
}

// The channel stays open as long as someone watches it. If the retry took a second watch, the
// single close of the thread would leave one behind and the socket would never close.
TEST_F(ConversationThreadBlocTest, ARetryAfterAFailedFirstPageKeepsOneWatchAndCloseReleasesIt)
{
    auto inbox = std::make_unique<ConversationsInboxBloc>(std::make_shared<WatchConversationsUseCase>(repository),
                                                          std::make_shared<StopWatchingConversationsUseCase>(repository),
                                                          std::make_shared<ReconnectConversationsUseCase>(repository));
    inbox->add(ConversationsInboxStarted{});
    // The inbox has to be connected first, so that the thread joins an open connection and its own
    // first page can fail without touching the channel.
    ASSERT_TRUE(waitFor([&] { return inbox->state().status == InboxStatus::loaded; }));

    auto thread = makeThread();
    service.script(QStringLiteral("GET"), kMessagesPath, FakeScript{.status = 500, .body = Json::object()});
    thread->add(ThreadOpened{conversationOf(1)});
    ASSERT_TRUE(waitFor([&] { return thread->state().status == ThreadStatus::error; }));
    EXPECT_EQ(thread->state().error->kind, FailureKind::Server);
    // A retry is the opening event again, with the conversation that the failed state still holds.
    thread->add(ThreadOpened{*thread->state().conversation});
    EXPECT_EQ(thread->state().status, ThreadStatus::loading);
    ASSERT_TRUE(waitFor([&] { return thread->state().status == ThreadStatus::loaded; }));
    EXPECT_FALSE(thread->state().error);

    FakeSocket* peer = service.lastSocket();
    bool closed = false;
    QObject::connect(peer, &FakeSocket::closed, peer, [&closed] { closed = true; });
    inbox->close();
    settle();
    // The thread's watch alone must keep the socket open. settle() gives a wrong close time to
    // show before this check.
    EXPECT_FALSE(closed);
    thread->close();
    ASSERT_TRUE(waitFor([&] { return closed; }));
    // Both blocs and the retry shared one socket, and closing did not bring a new one.
    EXPECT_EQ(socketsOpened(), 1);
}
