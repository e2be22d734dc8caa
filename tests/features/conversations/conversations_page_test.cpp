/*
 * Works the conversation screens with mouse, key and wheel events and checks what they show, what
 * they ask of the service and which objects they keep. The test class supplies factories for the
 * state holders, openPage and openThread, which return a shown page after waiting for it to load,
 * and counters over the requests the service received. Inbox and thread holders use the same
 * repository, so tests can check what one screen passes on to another. Delays are passed with
 * time.advance, network answers awaited with waitFor.
 */
#include "features/conversations/presentation/pages/conversation_thread_page.h"
#include "features/conversations/presentation/widgets/conversation_list_skeleton.h"
#include "features/conversations/presentation/pages/conversations_page.h"
#include "features/conversations/presentation/widgets/message_composer.h"
#include "features/conversations/presentation/widgets/message_list.h"
#include "features/conversations/presentation/widgets/thread_header.h"
#include "features/conversations/presentation/widgets/thread_view.h"

#include "conversations_fixture.h"
#include "demo_accounts.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_paint.h"
#include "core/widgets/shared_controls.h"
#include "support/leave_table.h"
#include "support/routed_page.h"
#include "support/text_line_place.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv;
using namespace orv::fake;
using namespace std::chrono_literals;

namespace {

// Route pattern for service.script, with both ids left open. The counters below pass a path with
// real ids instead.
const QString kMessagesPath = QStringLiteral("/{clinicId}/conversations/{conversationId}/messages/");

class ConversationsPageTest : public test::ConversationsFixture {
protected:
    std::shared_ptr<ConversationsInboxBloc> newInbox()
    {
        return std::make_shared<ConversationsInboxBloc>(std::make_shared<WatchConversationsUseCase>(repository),
                                                        std::make_shared<StopWatchingConversationsUseCase>(repository),
                                                        std::make_shared<ReconnectConversationsUseCase>(repository));
    }

    // Counted so that a test can tell a thread holder that was kept from one that was built again.
    std::shared_ptr<ConversationThreadBloc> newThread()
    {
        ++threadsMade;
        return std::make_shared<ConversationThreadBloc>(
            std::make_shared<GetConversationMessagesUseCase>(repository), std::make_shared<SendMessageUseCase>(repository),
            std::make_shared<WatchConversationsUseCase>(repository),
            std::make_shared<StopWatchingConversationsUseCase>(repository), time);
    }

    // Clock and timers are the virtual ones, so the refresh limit of eight seconds passes by
    // time.advance instead of a real wait.
    InboxViewDeps inboxDeps() { return {.clock = &time, .timers = &time, .help = {{}, {}, nullptr, &time}}; }

    std::unique_ptr<ConversationsPage> openPage(int width)
    {
        // 600 is the width from which the page is wide; 599 is still narrow. openThreadPage only
        // records the id, so a click in the narrow layout opens no thread page here, and a test
        // that needs one builds it.
        auto page = std::make_unique<ConversationsPage>(
            600, ConversationsPageDeps{.makeInbox = [this] { return newInbox(); },
                                       .makeThread = [this] { return newThread(); },
                                       .inbox = inboxDeps(),
                                       .openThreadPage = [this](const Conversation& c) { opened.append(c.id); }});
        // Sized before it is shown, so the page first appears in the layout under test.
        page->resize(width, 700);
        page->show();
        // EXPECT, because ASSERT can't be used in a function that returns a value. A page that
        // failed to load is still returned, with the failure recorded.
        EXPECT_TRUE(waitFor([&] { return page->inbox().state().status == InboxStatus::loaded; }));
        return page;
    }

    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

    static ConversationListTile* tile(ConversationsPage& page, qint64 id)
    {
        return page.inboxView()->list()->tileFor(id);
    }

    // First and older pages count alike, so tests compare the count before and after a step. The
    // 11 in the path is kClinic.
    int pageRequests(qint64 id) const
    {
        return service.countOf(QStringLiteral("GET"), QStringLiteral("/11/conversations/%1/messages/").arg(id));
    }

    // Failed sends count too: a 503 followed by a resend makes two.
    int sends(qint64 id) const
    {
        return service.countOf(QStringLiteral("POST"), QStringLiteral("/11/conversations/%1/messages/").arg(id));
    }

    static bool loaded(ConversationThreadBloc& t) { return t.state().status == ThreadStatus::loaded; }

    // Types into the reply box as a user would.
    static void type(MessageComposer& composer, const QString& text)
    {
        // Keys go in at the caret and leave existing text alone, so a test that needs an empty
        // field clears it first.
        composer.field()->setFocus();
        QTest::keyClicks(composer.field(), text);
    }

    // The service starts refusing free replies to conversation 1 without telling the client.
    void closeWindowQuietly()
    {
        // Storing the id again replaces the row but pushes no frame. The client still believes the
        // window is open and learns otherwise from the answer to its next send.
        conversations.addConversation(kClinic, Json{{"id", 1}, {"patient_name", "Zainab Kareem"},
                                                    {"patient_phone", "+9647701112233"},
                                                    {"chat_state", "template_only"}});
    }

    // Conversation 1 as its own page, shown and with its first page loaded.
    std::unique_ptr<ConversationThreadPage> openThread(const QLocale& locale = QLocale::c(), QSize size = {700, 700},
                                                       qint64 id = 1)
    {
        // The page starts from this handmade copy, not from an inbox row: it has no patient name
        // and is free-form whatever the service holds for the id.
        auto page = std::make_unique<ConversationThreadPage>(
            Conversation{.id = id, .patientPhone = QStringLiteral("+9647701112233"), .chatState = ChatState::Freeform},
            newThread(), time);
        // Locale and direction are set on the page alone, before it is shown, and its child
        // widgets inherit them. The application's defaults stay as they are.
        page->setLocale(locale);
        page->setLayoutDirection(locale.textDirection());
        page->resize(size);
        page->show();
        EXPECT_TRUE(waitFor([&] { return loaded(page->thread()); }));
        return page;
    }

    // Ids handed to openThreadPage, in the order of the clicks.
    QList<qint64> opened;
    int threadsMade = 0;
};

} // namespace

TEST_F(ConversationsPageTest, TheLayoutFollowsTheWidthFrom600AndKeepsTheLoadedInbox)
{
    auto page = openPage(599);
    EXPECT_FALSE(page->isWide());
    EXPECT_EQ(page->selectPrompt(), nullptr);
    ASSERT_EQ(page->inboxView()->list()->rowCount(), 2);

    // Narrow: a row opens the thread page; nothing is selected in the inbox.
    click(tile(*page, 1));
    EXPECT_EQ(opened, (QList<qint64>{1}));
    EXPECT_FALSE(page->inbox().state().selectedId);
    EXPECT_FALSE(tile(*page, 1)->isSelected());

    // A visible widget gets its resize event inside resize(), so the new layout can be checked
    // without waiting.
    page->resize(600, 700);
    ASSERT_TRUE(page->isWide());
    ASSERT_NE(page->selectPrompt(), nullptr);
    EXPECT_EQ(page->selectPrompt()->titleText(), QStringLiteral("Select a conversation"));
    EXPECT_EQ(page->inboxView()->width(), 348);
    // The same holder and connection: the rows are there at once.
    EXPECT_EQ(page->inboxView()->list()->rowCount(), 2);
    // Still one connection: the switch to the wide layout kept the inbox holder and its watch.
    EXPECT_EQ(socketsOpened(), 1);

    page->resize(599, 700);
    EXPECT_FALSE(page->isWide());
    EXPECT_EQ(page->inboxView()->list()->rowCount(), 2);
    EXPECT_EQ(socketsOpened(), 1);
}

TEST_F(ConversationsPageTest, ThePaneIsKeyedByTheConversationAndGoesWithTheWideLayout)
{
    auto page = openPage(900);
    click(tile(*page, 1));
    // A QPointer turns null when the pane is destroyed. A plain pointer would dangle, and a new
    // pane could even be given the same address.
    QPointer<conversations_detail::DetailPane> first = page->detailPane();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->conversationId(), 1);
    EXPECT_TRUE(tile(*page, 1)->isSelected());
    ASSERT_TRUE(waitFor([&] { return loaded(first->thread()); }));
    const int made = threadsMade;

    // The selected row again, and a changed copy of it: the same pane and holder.
    click(tile(*page, 1));
    EXPECT_EQ(page->detailPane(), first.data());
    conversations.addConversation(kClinic, Json{{"id", 1}, {"patient_name", "Zainab K."},
                                                {"patient_phone", "+9647701112233"}, {"chat_state", "freeform"}});
    conversations.pushConversationUpdated(kClinic, 1);
    // The new name on the row proves that the update has arrived. Without this wait, the checks
    // below could pass before the page had anything to react to.
    ASSERT_TRUE(waitFor([&] { return tile(*page, 1)->nameText() == QStringLiteral("Zainab K."); }));
    EXPECT_EQ(page->detailPane(), first.data());
    EXPECT_EQ(threadsMade, made);

    // Another row: a new pane with a holder of its own and its own first page.
    const int before2 = pageRequests(2);
    click(tile(*page, 2));
    // Already null when the click returns, so the old pane is destroyed during the click, not
    // later from the event loop.
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(page->detailPane(), nullptr);
    EXPECT_EQ(page->detailPane()->conversationId(), 2);
    ASSERT_TRUE(waitFor([&] { return pageRequests(2) > before2; }));

    // Narrowing discards the pane; widening builds a new one for the same selection.
    QPointer<conversations_detail::DetailPane> second = page->detailPane();
    page->resize(500, 700);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(page->detailPane(), nullptr);
    // Counted anew before widening, so the request awaited below has to come from the new pane.
    const int again = pageRequests(2);
    page->resize(900, 700);
    ASSERT_NE(page->detailPane(), nullptr);
    // The selection is kept in the inbox state, not in the pane, so it survives the narrow layout.
    EXPECT_EQ(page->detailPane()->conversationId(), 2);
    ASSERT_TRUE(waitFor([&] { return pageRequests(2) > again; }));

    // A selected conversation that leaves the list shows the prompt.
    conversations.push(kClinic, Json{{"type", "snapshot"}, {"entries", Json::array({conversations.conversation(kClinic, 1)})}});
    // A snapshot replaces the whole list. This one holds conversation 1 alone, so the selected
    // conversation 2 is gone and the prompt takes the pane's place.
    ASSERT_TRUE(waitFor([&] { return page->selectPrompt() != nullptr; }));
}

TEST_F(ConversationsPageTest, AChatStateChangeOfTheThreadReachesTheInboxOnlyFromTheWideLayout)
{
    // Wide: the refused reply closes the window in the thread, and the row follows.
    {
        // The block destroys the wide page and its holders before the narrow half starts, so that
        // half has a single inbox to look at.
        auto page = openPage(900);
        click(tile(*page, 1));
        auto* pane = page->detailPane();
        ASSERT_TRUE(waitFor([&] { return loaded(pane->thread()); }));
        closeWindowQuietly();
        type(*pane->view()->composer(), QStringLiteral("still there?"));
        click(pane->view()->composer()->sendButton());
        ASSERT_TRUE(waitFor([&] { return !pane->thread().state().canSend(); }));
        // Checked without another wait: once the thread can no longer send, the row in the inbox
        // has changed as well.
        EXPECT_EQ(tile(*page, 1)->conversation().chatState, ChatState::TemplateOnly);
        EXPECT_EQ(tile(*page, 1)->badge()->label(), QStringLiteral("Window closed"));
        EXPECT_EQ(pane->header()->badge()->state(), ChatState::TemplateOnly);
    }
    // The first half left conversation 1 at template_only on the service. The narrow half needs it
    // open again, so that its own refusal is what closes the window.
    conversations.addConversation(kClinic, Json{{"id", 1}, {"patient_name", "Zainab Kareem"},
                                                {"patient_phone", "+9647701112233"}, {"chat_state", "freeform"}});
    // Narrow: the thread page has no link back to the inbox.
    auto page = openPage(500);
    click(tile(*page, 1));
    ASSERT_EQ(opened.size(), 1);
    const Conversation listed = tile(*page, 1)->conversation();
    // Stands in for the page that the narrow layout would open. It shares the repository with the
    // inbox but has no callback to it, and that missing link is what this half checks.
    ConversationThreadPage thread(listed, newThread(), time);
    thread.resize(500, 700);
    thread.show();
    ASSERT_TRUE(waitFor([&] { return loaded(thread.thread()); }));
    closeWindowQuietly();
    type(*thread.view()->composer(), QStringLiteral("still there?"));
    click(thread.view()->composer()->sendButton());
    ASSERT_TRUE(waitFor([&] { return !thread.thread().state().canSend(); }));
    // The row is expected to stay as it is, so there is no condition to wait for; the pause gives
    // a stray change time to arrive.
    settle();
    EXPECT_EQ(page->inbox().state().conversations.first().chatState, ChatState::Freeform);
}

TEST_F(ConversationsPageTest, TheHeaderShowsTheNameThenThePhoneAndTheReplyHint)
{
    struct Case {
        const char* what;
        Json conversation;
        const char* locale;
        QString title;
        QString subtitle;
    };
    // The last inbound message 2 h 30 min ago: 21 h 30 min left, so 22.
    const std::string inbound = time.now().addSecs(-9000).toString(Qt::ISODate).toStdString();
    // A name takes the title and moves the phone to the subtitle; without a name the phone becomes
    // the title and isn't repeated. The number is shown in local form, +9647802223344 as
    // 07802223344. The hours left appear only while the window is open: the second case has the
    // same inbound time but is closed, so its subtitle is empty. On an Arabic page, digits and
    // hint are Arabic.
    const Case cases[] = {
        {"named, open", Json{{"id", 5}, {"patient_name", "Omar Haddad"}, {"patient_phone", "+9647802223344"},
                             {"chat_state", "freeform"}, {"last_inbound_at", inbound}},
         "en", QStringLiteral("Omar Haddad"), QStringLiteral("07802223344  ·  22h left to reply")},
        {"no name, closed", Json{{"id", 6}, {"patient_phone", "+9647802223344"}, {"chat_state", "template_only"},
                                 {"last_inbound_at", inbound}},
         "en", QStringLiteral("07802223344"), QString()},
        {"no name, open, Arabic", Json{{"id", 7}, {"patient_phone", "+9647802223344"}, {"chat_state", "freeform"},
                                       {"last_inbound_at", inbound}},
         "ar", QStringLiteral("٠٧٨٠٢٢٢٣٣٤٤"), QStringLiteral("\u200Eمتبقٍ ٢٢ ساعة للرد\u200E")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conversations.addConversation(kClinic, c.conversation);
        // Opened after the row was stored, so the first snapshot already lists it and no update
        // has to be pushed.
        auto page = openPage(900);
        // Set before the click below, so the detail pane is built under the case's locale.
        page->setLocale(QLocale(QString::fromLatin1(c.locale)));
        ASSERT_NE(tile(*page, c.conversation["id"].get<qint64>()), nullptr);
        click(tile(*page, c.conversation["id"].get<qint64>()));
        ThreadTitle* title = page->detailPane()->header()->title();
        ASSERT_TRUE(waitFor([&] { return loaded(page->detailPane()->thread()); }));
        QString shownTitle = title->titleText();
        // remove() strips the marks from the string it is called on, which is why the title was
        // copied first.
        EXPECT_EQ(shownTitle.remove(QChar(0x200E)), c.title);
        // Arabic wraps a number in direction marks; compare without them.
        QString subtitle = title->subtitleText();
        QString expected = c.subtitle;
        subtitle.remove(QChar(0x200E));
        expected.remove(QChar(0x200E));
        EXPECT_EQ(subtitle, expected);
    }
}

TEST_F(ConversationsPageTest, TheInboxShowsPlaceholderErrorAndEmptyStatesByItsState)
{
    // Loading without rows: the placeholder of seven rows.
    conversations.holdSnapshots(true);
    auto inbox = newInbox();
    // The inbox view alone, without a page around it. It is declared after the holder it refers
    // to, so it is destroyed first.
    InboxView view(*inbox, inboxDeps(), [](const Conversation&) {});
    view.resize(348, 700);
    view.show();
    inbox->add(ConversationsInboxStarted{});
    // The view follows the state during add: the placeholder is up before the event loop has run.
    EXPECT_EQ(view.body(), InboxView::Body::skeleton);
    EXPECT_EQ(view.skeleton()->rowCount(), 7);
    EXPECT_EQ(view.titleText(), QStringLiteral("WhatsApp"));

    // A snapshot of no rows: the empty notice.
    ASSERT_TRUE(waitFor([&] { return socketsOpened() == 1; }));
    // The connection has to be open before this, or the frame would have no one to go to. The
    // service's own snapshots are still held back, so this empty one is the first to arrive.
    conversations.push(kClinic, Json{{"type", "snapshot"}, {"entries", Json::array()}});
    ASSERT_TRUE(waitFor([&] { return view.body() == InboxView::Body::empty; }));
    EXPECT_TRUE(view.findChild<QLabel*>() != nullptr);

    // The clinic's access withdrawn with nothing listed: the error with its retry.
    conversations.withdrawAccess(kClinic);
    // A list that loaded empty counts as having no rows, so here the error takes the whole view,
    // unlike the last step of this test.
    ASSERT_TRUE(waitFor([&] { return view.body() == InboxView::Body::error; }));
    EXPECT_EQ(view.errorState()->titleLabel()->text(), QStringLiteral("Couldn't load conversations"));
    EXPECT_FALSE(view.errorState()->messageLabel()->text().isEmpty());
    // Access and snapshots have to be back before the retry is clicked, since the retry needs both
    // to end in a list.
    conversations.restoreAccess(kClinic);
    conversations.holdSnapshots(false);
    click(view.errorState()->retryButton());
    EXPECT_TRUE(inbox->state().isRefreshing);
    const bool listed = waitFor([&] { return view.body() == InboxView::Body::list; });
    ASSERT_TRUE(listed) << int(inbox->state().status) << " " << inbox->state().conversations.size() << " " << socketsOpened();
    EXPECT_EQ(view.list()->rowCount(), 2);

    // An error while rows are listed keeps them.
    conversations.withdrawAccess(kClinic);
    // The status remains loaded with rows listed, so the error field is what tells that the
    // withdrawal has arrived.
    ASSERT_TRUE(waitFor([&] { return inbox->state().error.has_value(); }));
    EXPECT_EQ(view.body(), InboxView::Body::list);
    inbox->close();
}

TEST_F(ConversationsPageTest, APullRefreshesUntilTheHolderIsDoneOrEightSecondsPass)
{
    auto page = openPage(900);
    InboxView* inbox = page->inboxView();
    ConversationListView* list = inbox->list();
    list->show();

    // A drag down from the top: the refresh ends with the new snapshot.
    const int before = socketsOpened();
    QWidget* row = tile(*page, 1);
    // The drag starts at y = 10 and is released kPullDistance + 5 below that, just past the
    // distance that starts a refresh. The move in between makes it a drag instead of a click on
    // the row.
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(20, 10));
    QTest::mouseMove(row, QPoint(20, 60));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(20, 10 + ConversationListView::kPullDistance + 5));
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_TRUE(list->isRefreshing());
    EXPECT_TRUE(list->refreshRing()->isVisible());
    ASSERT_TRUE(waitFor([&] { return !list->isRefreshing(); }));
    // A refresh reconnects, so the service sees a further socket.
    EXPECT_GT(socketsOpened(), before);

    // No snapshot follows: the ring goes after 8 s, with no message.
    conversations.holdSnapshots(true);
    // An upward turn of three notches (3 × 120) with the list at its top, which pulls just as the
    // drag does.
    QWheelEvent wheel(QPointF(20, 20), list->mapToGlobal(QPointF(20, 20)), {}, QPoint(0, 360), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    ASSERT_TRUE(list->isRefreshing());
    // 7.9 s and then 0.1 s more make exactly 8 s. The check between them shows that the ring
    // wasn't taken away early.
    time.advance(7900ms);
    settle();
    EXPECT_TRUE(list->isRefreshing());
    time.advance(100ms);
    // Needs no wait, because the timer fires inside time.advance.
    EXPECT_FALSE(list->isRefreshing());
    EXPECT_EQ(AppSnackbar::current(), nullptr);
    EXPECT_EQ(list->rowCount(), 2);
}

TEST_F(ConversationsPageTest, TheReplyBoxSendsTrimmedTextAndKeepsBlankTextBack)
{
    auto shown = openThread();
    ConversationThreadPage& page = *shown;
    MessageComposer& composer = *page.view()->composer();
    EXPECT_EQ(composer.field()->placeholderText(), QStringLiteral("Type a message"));
    EXPECT_EQ(composer.sendButton()->toolTip(), QStringLiteral("Send"));

    // The field grows with its lines up to five, between 44 and 132.
    const int oneLine = composer.field()->parentWidget()->height();
    // The height is read from the parent widget, the frame around the field, which is what grows.
    EXPECT_EQ(oneLine, 44);
    // Return breaks the line instead of sending. Eight rounds leave nine lines, well over the five
    // that the box grows to.
    for (int i = 0; i < 8; ++i) {
        type(composer, QStringLiteral("line"));
        QTest::keyClick(composer.field(), Qt::Key_Return);
    }
    EXPECT_GT(composer.field()->parentWidget()->height(), oneLine);
    EXPECT_LE(composer.field()->parentWidget()->height(), 132);
    composer.field()->clear();
    EXPECT_EQ(composer.field()->parentWidget()->height(), oneLine);

    // Spaces and line breaks only: the button stays off and a click does nothing.
    type(composer, QStringLiteral("   "));
    QTest::keyClick(composer.field(), Qt::Key_Return);
    type(composer, QStringLiteral("  "));
    EXPECT_EQ(composer.field()->toPlainText(), QStringLiteral("   \n  "));
    // Blank means empty after trimming, so a text of spaces and a line break counts as blank but
    // stays in the field.
    EXPECT_FALSE(composer.sendButton()->isActive());
    click(composer.sendButton());
    settle();
    EXPECT_EQ(sends(1), 0);

    composer.field()->clear();
    type(composer, QStringLiteral("  hello there \t"));
    EXPECT_TRUE(composer.sendButton()->isActive());
    click(composer.sendButton());
    // The field empties on the click, before the service has answered; a refusal has to put the
    // text back, as a later test shows.
    EXPECT_TRUE(composer.field()->toPlainText().isEmpty());
    EXPECT_FALSE(composer.sendButton()->isActive());
    ASSERT_TRUE(waitFor([&] { return sends(1) == 1; }));
    ASSERT_FALSE(page.thread().state().messages.isEmpty());
    // The list holds the trimmed text: the two leading spaces and the trailing space and tab are
    // gone.
    EXPECT_EQ(page.thread().state().messages.last().body, QStringLiteral("hello there"));
}

TEST_F(ConversationsPageTest, OnAnArabicPageATypedReplyStartsAtTheRight)
{
    // openThread also turns the page's layout direction to right-to-left, and the reply field
    // takes that from its parents.
    auto shown = openThread(QLocale(QLocale::Arabic));
    test::expectTypedLinesStartAtTheRight(shown->view()->composer()->field());
}

TEST_F(ConversationsPageTest, ARefusalIsShownOnceAndPutsTheDraftBackBeforeWhatWasTyped)
{
    auto shown = openThread();
    ConversationThreadPage& page = *shown;
    MessageComposer& composer = *page.view()->composer();
    // The answer is held for one virtual second, which leaves room to type more while the send is
    // still under way.
    service.script(QStringLiteral("POST"), kMessagesPath,
                   FakeScript{.status = 400, .body = Json{{"code", "MESSAGING_WINDOW_CLOSED"}}, .delay = 1s});
    type(composer, QStringLiteral(" are you there? "));
    click(composer.sendButton());
    // The request must have reached the service before the clock moves on. Otherwise its delay
    // would begin after the advance and nothing would end it.
    ASSERT_TRUE(waitFor([&] { return sends(1) == 1; }));
    type(composer, QStringLiteral("typed meanwhile"));
    time.advance(1s);
    // effectTick counts the one-off effects of the thread. The view plays an effect when the tick
    // differs from the last one it handled, so 1 is the first refusal.
    ASSERT_TRUE(waitFor([&] { return page.thread().state().effectTick == 1; }));

    ASSERT_NE(AppSnackbar::current(), nullptr);
    EXPECT_FALSE(AppSnackbar::current()->message().isEmpty());
    // The refused text comes back before what was typed meanwhile, caret at
    // the end; the banner stands in for the input.
    const QString both = QStringLiteral("are you there?\ntyped meanwhile");
    EXPECT_EQ(composer.field()->toPlainText(), both);
    // Both texts are joined by a line break, and the refused one returns trimmed, without the
    // spaces typed around it.
    EXPECT_EQ(composer.field()->textCursor().position(), both.size());
    EXPECT_FALSE(composer.sendingEnabled());
    EXPECT_TRUE(composer.bannerText().startsWith(QStringLiteral("The 24-hour reply window has closed.")));

    // Later states carry the same tick: nothing is played again.
    AppSnackbar::current()->close();
    delete AppSnackbar::current();
    // A text that a replay would spoil: playing the effect again would put the refused draft in
    // front of it.
    composer.field()->setPlainText(QStringLiteral("edited"));
    conversations.pushMessage(kClinic, Json{{"conversation_id", 1}, {"direction", "inbound"}, {"body", "yes"},
                                            {"created_at", "2026-01-01T08:59:00Z"}});
    // One message, not two: the refused one has left the list, and only the inbound one is in it.
    ASSERT_TRUE(waitFor([&] { return page.thread().state().messages.size() == 1; }));
    EXPECT_EQ(composer.field()->toPlainText(), QStringLiteral("edited"));
    EXPECT_EQ(page.view()->lastHandledTick(), 1);
}

TEST_F(ConversationsPageTest, BubblesSitBySideAndDirectionWithPhysicalCornersAndAResendLine)
{
    struct Case {
        const char* locale;
        bool outboundAtRight;
    };
    // 08:00 on the virtual day, and one message a day earlier.
    conversations.addMessage(kClinic, Json{{"conversation_id", 1}, {"direction", "inbound"},
                                           {"body", std::string(600, 'x')}, {"created_at", "2025-12-31T08:00:00Z"}});
    // The id comes from the stored message, because the status frame below has to name the message
    // it changes.
    const qint64 outboundId = conversations
                                  .addMessage(kClinic, Json{{"conversation_id", 1}, {"direction", "outbound"},
                                                            {"body", "ok"}, {"status", "sent"},
                                                            {"created_at", "2026-01-01T08:00:00Z"}})["id"]
                                  .get<qint64>();
    // Outbound bubbles sit at the trailing edge: the right one in English, the left one in Arabic.
    for (const Case& c : {Case{"en", true}, Case{"ar", false}}) {
        SCOPED_TRACE(c.locale);
        const QLocale locale{QString::fromLatin1(c.locale)};
        auto shown = openThread(locale, {800, 700});
        ConversationThreadPage& page = *shown;
        // The reason is padded and in mixed case, so it has to be recognised regardless of either
        // to give the readable text expected below.
        conversations.pushMessageStatus(kClinic, 1, outboundId, QStringLiteral("failed"),
                                        QStringLiteral(" Recipient BLOCKED you "));
        ASSERT_TRUE(waitFor([&] { return page.thread().state().messages.last().failureReason.has_value(); }));
        MessageListView& list = *page.view()->messageList();
        // Day lines are entries too: yesterday's line, the inbound bubble, today's line, the
        // outbound bubble. That makes 0 and 2 day lines, 1 and 3 bubbles.
        ASSERT_EQ(list.entryCount(), 4);
        ASSERT_TRUE(list.isDayEntry(0));
        ASSERT_TRUE(list.isDayEntry(2));
        const AppLocalizations& l = AppLocalizations::of(locale);
        EXPECT_EQ(list.dayLabel(0), l.conversationsYesterday());
        EXPECT_EQ(list.dayLabel(2), l.conversationsToday());

        const QRectF inbound = list.bubbleRect(1);
        const QRectF outbound = list.bubbleRect(3);
        const double w = list.viewport()->width();
        EXPECT_LE(inbound.width(), MessageBubble::kMaxWidth);
        // The long body wraps inside the bubble.
        EXPECT_GT(inbound.height(), 60);
        const double margin = MessageBubble::kSideMargin;
        // Each bubble is measured at the edge it hugs, one side margin in from the viewport's
        // border. The opposite edge depends on the text and is left alone.
        EXPECT_NEAR(c.outboundAtRight ? outbound.right() : outbound.left(), c.outboundAtRight ? w - margin : margin, 0.5);
        EXPECT_NEAR(c.outboundAtRight ? inbound.left() : inbound.right(), c.outboundAtRight ? margin : w - margin, 0.5);
        // The sharp corner is the physical top right of an outbound bubble, also in Arabic.
        EXPECT_EQ(MessageBubble::cornersFor(true).topRight, 3);
        // cornersFor is told the side of the conversation but not the layout direction, so its
        // corners are physical ones and don't mirror.
        EXPECT_EQ(MessageBubble::cornersFor(false).topLeft, 3);
        // Not the service's raw reason, only the readable one.
        EXPECT_EQ(list.bubbleAt(3)->failureText(l),
                  l.conversationsNotSent() + QStringLiteral("  ·  ") + l.conversationsRecipientBlocked());
        // The service reported this failure for a message that it has stored. Resending is offered
        // for a local message that never got through, as in the next test.
        EXPECT_FALSE(list.bubbleAt(3)->offersResend());
        // The newest message sits at the bottom.
        EXPECT_NEAR(list.entryRect(3).bottom(), list.viewport()->height() - 8, 1);
    }
}

TEST_F(ConversationsPageTest, AFailedLocalMessageOffersResendAndAClickSendsItAgain)
{
    auto shown = openThread();
    ConversationThreadPage& page = *shown;
    // The 503 makes the send fail without closing the reply window, so the message stays in the
    // list as failed instead of returning to the box.
    service.script(QStringLiteral("POST"), kMessagesPath, FakeScript{.status = 503, .body = Json::object()});
    type(*page.view()->composer(), QStringLiteral("lost"));
    click(page.view()->composer()->sendButton());
    ASSERT_TRUE(waitFor([&] {
        const auto& m = page.thread().state().messages;
        return !m.isEmpty() && m.last().status == MessageStatus::Failed;
    }));
    MessageListView& list = *page.view()->messageList();
    // Counted in list entries, not messages, because the list holds day lines as well.
    const int last = list.entryCount() - 1;
    ASSERT_TRUE(list.bubbleAt(last)->offersResend());
    EXPECT_EQ(list.bubbleAt(last)->failureText(AppLocalizations::of(QLocale::c())), QStringLiteral("Not sent  ·  Resend"));
    // The failure line is found by its rectangle in the list and clicked through the viewport, as
    // it isn't a button of its own.
    const QRectF line = list.failureRect(list.messageIdAt(last));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, line.center().toPoint());
    ASSERT_TRUE(waitFor([&] { return sends(1) == 2; }));
}

TEST_F(ConversationsPageTest, ScrollingNearTheOldestMessageAsksForOlderPagesAndKeepsTheViewInPlace)
{
    // One message a minute: number 0 is 120 minutes old and number 119 one minute. With pages of
    // 50, the first load brings the newest 50 and one older page makes 100.
    for (int n = 0; n < 120; ++n)
        conversations.addMessage(kClinic, Json{{"conversation_id", 1},
                                               {"direction", n % 2 ? "inbound" : "outbound"},
                                               {"body", "message " + std::to_string(n)},
                                               {"status", "read"},
                                               {"created_at", time.now().addSecs(-60 * (120 - n)).toString(Qt::ISODate).toStdString()}});
    auto shown = openThread(QLocale::c(), {700, 600});
    ConversationThreadPage& page = *shown;
    MessageListView& list = *page.view()->messageList();
    ASSERT_EQ(page.thread().state().messages.size(), 50);
    // Page one is read again for the new connection's snapshot.
    ASSERT_TRUE(waitFor([&] { return pageRequests(1) == 2; }));
    settle();
    // Offset 0 is the newest end, and the offset grows towards older messages, so
    // maxScrollOffset() is the oldest end.
    EXPECT_EQ(list.scrollOffset(), 0);
    // The baseline is taken after the repeated first page, so that request isn't mistaken for an
    // older page below.
    const int firstPages = pageRequests(1);

    // Far from the oldest message: nothing more is asked.
    list.setScrollOffset(100);
    settle();
    EXPECT_EQ(pageRequests(1), firstPages);

    // Within 240 of it: the page before; the message in view stays where it was.
    const int target = list.maxScrollOffset() - 200;
    // 200 short of the oldest end, inside the 240 that asks for more.
    list.setScrollOffset(target);
    const int inView = 10;
    // Older messages are put in front and shift the indexes, so the entry is remembered by its
    // message id. Its place is read before the event loop runs, while the older page can't have
    // arrived yet.
    const qint64 shownId = list.messageIdAt(inView);
    const double shownTop = list.entryRect(inView).top();
    ASSERT_TRUE(waitFor([&] { return page.thread().state().messages.size() == 100; }));
    // One older page for one approach, with no second request while the first was under way.
    EXPECT_EQ(pageRequests(1), firstPages + 1);
    int now = -1;
    for (int i = 0; i < list.entryCount(); ++i)
        if (list.messageIdAt(i) == shownId)
            now = i;
    ASSERT_GE(now, 0);
    // The same message is within a pixel of where it was, although fifty messages now lie above
    // it.
    EXPECT_NEAR(list.entryRect(now).top(), shownTop, 1);
}

// The messaging screens laid out whole in the four looks.
TEST_F(ConversationsPageTest, TheScreensLayOutInTheFourLooks)
{
    addDemoConversations(conversations, time);
    // Writes nothing itself: it brings the widget to rest and runs two checks on it, passing the
    // name along.
    const auto save = [&](QWidget& w, const QString& name) {
        // Moves the virtual timers on. The event rounds that follow let layout work that was
        // queued by one round finish in the next.
        time.advance(300ms);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        test::expectSoundLayout(w, name);
        test::expectEveryControlFound(w, name);
    };
    for (const char* lang : {"en", "ar"}) {
        for (const bool dark : {false, true}) {
            const QLocale locale(QString::fromLatin1(lang));
            // Theme, default locale and direction are set for the whole application, and before
            // the pages are built, so that they are built in this look.
            AppTheme::apply(AppTheme::of(dark, locale), qApp);
            QLocale::setDefault(locale);
            QApplication::setLayoutDirection(locale.textDirection());
            const QString look = QString::fromLatin1(lang) + (dark ? u"-dark" : u"-light");
            {
                // Held snapshots keep the page in its loading state. openPage can't be used for
                // this look, because it waits until the inbox has loaded.
                conversations.holdSnapshots(true);
                auto page = std::make_unique<ConversationsPage>(
                    600, ConversationsPageDeps{.makeInbox = [this] { return newInbox(); },
                                               .makeThread = [this] { return newThread(); },
                                               .inbox = inboxDeps(),
                                               .openThreadPage = [](const Conversation&) {}});
                page->resize(1100, 720);
                page->show();
                save(*page, QStringLiteral("conv-%1-1-loading").arg(look));
                // Released before the next page is opened, since openPage waits for a snapshot.
                conversations.holdSnapshots(false);
            }
            auto page = openPage(1100);
            save(*page, QStringLiteral("conv-%1-2-prompt").arg(look));
            const qint64 base = kDemoClinicIds[0] * 100;
            click(tile(*page, base + 1));
            ASSERT_TRUE(waitFor([&] { return loaded(page->detailPane()->thread()); }));
            save(*page, QStringLiteral("conv-%1-3-thread").arg(look));
            click(tile(*page, base + 2));
            ASSERT_TRUE(waitFor([&] { return loaded(page->detailPane()->thread()); }));
            save(*page, QStringLiteral("conv-%1-4-template-only").arg(look));
            // The wide page and its holders go before the narrow page is built.
            page.reset();
            auto narrow = openPage(500);
            save(*narrow, QStringLiteral("conv-%1-5-narrow").arg(look));
            auto thread = openThread(locale, {500, 720}, base + 1);
            // Makes the next send fail, so that the thread is laid out with a failed bubble and
            // its resend line.
            service.script(QStringLiteral("POST"), kMessagesPath, FakeScript{.status = 503, .body = Json::object()});
            type(*thread->view()->composer(), QStringLiteral("See you tomorrow at 10"));
            click(thread->view()->composer()->sendButton());
            ASSERT_TRUE(waitFor([&] {
                const auto& m = thread->thread().state().messages;
                return !m.isEmpty() && m.last().status == MessageStatus::Failed;
            }));
            // Leaves a draft in the box, so the page is also checked with text in the field and an
            // active send button.
            type(*thread->view()->composer(), QStringLiteral("Thanks"));
            save(*thread, QStringLiteral("conv-%1-6-thread-page-resend").arg(look));
        }
    }
}

// The thread as its own page: a typed reply asks before the page's back or
// the window's close drops it; a sent one is gone from the box and asks nothing.
TEST_F(ConversationsPageTest, ATypedReplyAsksBeforeThePagesBackOrTheWindowsClose)
{
    // Filled in by the factory below when a page is built, and not cleared when that page goes. It
    // is good only while the page is open.
    ConversationThreadPage* shown = nullptr;
    test::RoutedPageWindow routed([&](QWidget* parent) -> QWidget* {
        shown = new ConversationThreadPage(
            Conversation{.id = 1, .patientPhone = QStringLiteral("+9647701112233"), .chatState = ChatState::Freeform},
            newThread(), time, parent);
        return shown;
    }, QSize(700, 700));
    test::LeavePlace place;
    // The window gets its locale before the page is pushed, so the page is built under it.
    place.open = [&](const QLocale& locale) {
        routed.window()->setLocale(locale);
        routed.push();
        EXPECT_TRUE(waitFor([&] { return loaded(shown->thread()); }));
    };
    place.window = [&] { return routed.window(); };
    place.type = [&] { type(*shown->view()->composer(), QStringLiteral("See you at 10")); };
    place.isOpen = [&] { return routed.isOpen(); };
    // The two ways out that have to ask: the page's back button and closing the window around it.
    place.ways = {
        {"back", [&] { click(shown->findChild<AppBackButton*>()->button()); }},
        {"window", [&] { routed.closeWindow(); }},
    };
    place.cleanUp = [&] { routed.reset(); };
    test::expectLeaveTable(place);
    // However the questions in the table were answered, the typed reply was not sent.
    EXPECT_EQ(sends(1), 0);

    place.open(QLocale::c());
    place.type();
    // Sending empties the box, so the back below has no draft to lose.
    click(shown->view()->composer()->sendButton());
    EXPECT_TRUE(waitFor([&] { return sends(1) == 1; }));
    routed.back();
    test::leaveTableSettle();
    // No question came up, and the page has gone.
    EXPECT_EQ(routed.window()->findChild<DestructiveConfirm*>(), nullptr);
    EXPECT_EQ(routed.page(), nullptr);
}

