// A referral card on its own: what it shows in each state, its link cache on
// virtual time, printing and the cancel question, and the reply rows.
#include "features/referrals/presentation/widgets/referral_card.h"

#include "core/print/paper_size.h"
#include "core/widgets/destructive_confirm.h"
#include "referral_view_fixture.h"
#include "core/l10n/digit_localization.h"
#include "support/local_day_edges.h"
#include "support/scoped_time_zone.h"
#include "support/task_runner.h"

#include <QVBoxLayout>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::sentReferral;
using test::settle;
using test::utc;

// The image is taken by value, so the coroutine frame owns its own copy. Nothing is awaited
// inside, so a card that asks for a picture has its result ready without the test completing
// anything.
QCoro::Task<std::optional<QImage>> readyImage(QImage image) { co_return image; }

// Calls of one kind that the test answers when it likes.
struct HeldLinks {
    // The log keeps each request's text in order, and waiting() counts those still unanswered, so
    // a test can check both that a request was made and that none was.
    test::HeldCalls<QString> calls;
    QCoro::Task<std::optional<QString>> ask(QString what) { return answer(calls.call(std::move(what))); }
    // Static, with the task as a parameter, so the coroutine frame owns what it awaits and holds
    // no pointer to this struct. An error becomes nullopt: the card learns that there is no link,
    // but not why.
    static QCoro::Task<std::optional<QString>> answer(QCoro::Task<Result<QString>> asking)
    {
        Result<QString> r = co_await std::move(asking);
        if (!r)
            co_return std::nullopt;
        co_return *r;
    }
};

// Shows one card at a time in the fixture's window. Link requests stay open until a test completes
// them, pictures arrive at once, and time moves only when a test advances it, so each in-between
// state can be inspected.
class ReferralCardTest : public test::ReferralViewFixture {
protected:
    void SetUp() override
    {
        ReferralViewFixture::SetUp();
        // The window owns this layout. make() adds the card through window.layout() without a null
        // check, so the layout has to be installed before the first make().
        new QVBoxLayout(&window);
        (void)test::await(paperSizes->save(PaperSize::a5));
    }
    void TearDown() override
    {
        // The card goes first because its callbacks capture this fixture and its services point at
        // fixture objects. Deleting a null pointer is harmless, so a test that made no card passes
        // here too.
        delete card;
        ReferralViewFixture::TearDown();
    }
    // Replaces the previous card, so a pointer from an earlier make() dangles afterwards. Counters
    // and request logs are not reset and run on across the cards of one test.
    ReferralCard* make(Referral r, bool busy = false, bool readOnly = false)
    {
        delete card;
        // The actions are filled by position: refresh, revoke, share link, reply link. The first
        // two only count, the last two leave a held request, with the file id in the text of a
        // reply request.
        ReferralCard::Actions actions{[this] { ++refreshes; }, [this] { ++revokes; },
                                      [this] { return share.ask(u"share"_s); },
                                      [this](qint64 id) { return replies.ask(u"reply %1"_s.arg(id)); }};
        ReplyImageLoader images = [this](QString url) {
            pictures << url;
            QImage image(8, 8, QImage::Format_ARGB32);
            image.fill(Qt::red);
            return readyImage(image);
        };
        // The card gets the fixture's virtual clock, so the age of a cached link follows
        // time.advance() and not the real time.
        card = new ReferralCard(std::move(r), busy, readOnly, 41, u"male"_s, std::move(actions),
                                ReferralCardServices{printing(), &time, images, {}}, &window);
        window.layout()->addWidget(card);
        card->show();
        settle();
        return card;
    }

    // A QPointer turns null when the card is destroyed by any route, so the deletes in make() and
    // TearDown() cannot hit a card that is already gone.
    QPointer<ReferralCard> card;
    HeldLinks share;
    HeldLinks replies;
    QStringList pictures;
    int refreshes = 0;
    // A running total within a test, never set back between questions or cards.
    int revokes = 0;
};

// The fixed date is what the reply heads show as "Mar 7".
ReferralNote note(QString content, QString author)
{
    return ReferralNote{std::move(content), std::move(author), utc(3, 7)};
}

// The sender is fixed, and a row shows it as its second line when no error is showing. An empty
// type leaves only the name to tell a picture from another file.
ReferralAttachment referralCardFile(qint64 id, QString name, QString type)
{
    return ReferralAttachment{id, std::move(name), std::move(type), u"Dr. Samir"_s};
}

TEST_F(ReferralCardTest, CollapsedAndExpandedTexts)
{
    // One row changes a fresh referral and lists the texts of the closed card, then those of the
    // open one. A nullopt means the element is absent, which differs from an empty text.
    struct Case {
        const char* what;
        std::function<void(Referral&)> change;
        QStringList meta;
        std::optional<QString> preview;
        std::optional<QString> pill;
        QString letter;
        QStringList chips;
        std::optional<QString> erased;
    };
    // The pill counts notes and files together: one note and two files make "3 replies". A letter
    // of only whitespace counts as none, and then the closed card shows neither preview nor pill,
    // although that row has a note.
    const Case cases[] = {
        {"a letter, one note and two files",
         [](Referral& r) {
             r.notes = {note(u"Seen."_s, u"Dr. Samir"_s)};
             r.attachments = {referralCardFile(1, u"a.pdf"_s, u"application/pdf"_s), referralCardFile(2, u"b.pdf"_s, u"application/pdf"_s)};
             r.sharedVisits = {10, 11};
         },
         {u"Sent Mar 5"_s, u"Expires Apr 4"_s}, u"Please assess."_s, u"3 replies"_s, u"Please assess."_s, {u"2 visits"_s}, std::nullopt},
        {"one note, one visit and one file; no expiry",
         [](Referral& r) {
             r.notes = {note(u"Seen."_s, QString())};
             r.expiresAt.reset();
             r.sharedVisits = {10};
             r.sharedAttachments = {100};
         },
         {u"Sent Mar 5"_s}, u"Please assess."_s, u"1 reply"_s, u"Please assess."_s, {u"1 visit"_s, u"1 file"_s}, std::nullopt},
        {"a blank letter with replies",
         [](Referral& r) {
             r.letter = u"  \n "_s;
             r.notes = {note(u"Seen."_s, QString())};
             r.snapshotErasedAt = utc(3, 20);
         },
         {u"Sent Mar 5"_s, u"Expires Apr 4"_s}, std::nullopt, std::nullopt, u"No letter added."_s, {},
         u"Shared records erased on Mar 20 — the doctor can no longer open them."_s},
        {"expired",
         [](Referral& r) { r.state = ReferralState::expired; },
         {u"Sent Mar 5"_s, u"Expired Apr 4"_s}, u"Please assess."_s, std::nullopt, u"Please assess."_s, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Referral r = sentReferral(1);
        c.change(r);
        ReferralCard* k = make(r);
        // The closed card's texts are read before the click, because the click on the card opens
        // it.
        EXPECT_EQ(k->metaTexts(), c.meta);
        EXPECT_EQ(k->letterPreview(), c.preview);
        EXPECT_EQ(k->repliesPill(), c.pill);
        click(k);
        settle();
        ASSERT_TRUE(k->isExpanded());
        EXPECT_EQ(k->letterText(), c.letter);
        EXPECT_EQ(k->sharedChips(), c.chips);
        EXPECT_EQ(k->erasedNote(), c.erased);
    }
    // A count of two and a count of three check the Arabic plural forms. The locale changes after
    // the card was built, so existing texts have to be rebuilt, and the pill is read without
    // settling.
    Referral r = sentReferral(1);
    r.sharedVisits = {10, 11, 12};
    r.notes = {note(u"a"_s, {}), note(u"b"_s, {})};
    ReferralCard* k = make(r);
    k->setLocale(QLocale(QLocale::Arabic));
    // Arabic digits, set off by the digit localization's direction marks.
    EXPECT_EQ(k->repliesPill(), u"\u200E٢ ردود\u200E"_s);
    k->setExpanded(true);
    EXPECT_EQ(k->sharedChips(), QStringList{u"\u200E٣ زيارات\u200E"_s});
}

TEST_F(ReferralCardTest, DatesAreTheLocalDay)
{
    // 22:30 UTC is already the next day in Baghdad.
    const test::ScopedTimeZone baghdad("Asia/Baghdad");
    Referral r = sentReferral(1);
    // 22:30 UTC on Mar 4 is 01:30 on Mar 5 in Baghdad, three hours ahead, so the card must say Mar
    // 5.
    r.createdAt = utc(3, 4, 22).addSecs(30 * 60);
    // 23:00 UTC on Apr 3 is 02:00 on Apr 4 there.
    r.expiresAt = utc(4, 3, 23);
    r.letter = u"  "_s;
    r.notes = {note(u"Seen."_s, QString())};
    // 21:00 UTC is exactly midnight in Baghdad, the first instant of Mar 20.
    r.snapshotErasedAt = utc(3, 19, 21);
    ReferralCard* k = make(r);
    EXPECT_EQ(k->metaTexts(), (QStringList{u"Sent Mar 5"_s, u"Expires Apr 4"_s}));
    k->setExpanded(true);
    settle();
    EXPECT_EQ(k->erasedNote(), u"Shared records erased on Mar 20 — the doctor can no longer open them."_s);
    for (const auto& edge : test::localDayEdges()) {
        SCOPED_TRACE(edge.wire);
        Referral at = sentReferral(1);
        at.createdAt = edge.instant();
        // value(0) gives an empty string for an empty list, so a missing date fails the comparison
        // instead of reading out of range.
        EXPECT_EQ(make(at)->metaTexts().value(0),
                  u"Sent "_s + DateTimeLocalization::toLocalized(edge.day, QLocale(QLocale::English), u"MMMd"));
    }
}

TEST_F(ReferralCardTest, ActionsFollowTheStateTheBusyFlagAndReadOnly)
{
    struct Case {
        ReferralState state;
        bool busy;
        bool readOnly;
        bool refresh, ring, print, cancel;
        double opacity;
    };
    // Busy swaps the refresh button for the ring and removes cancel, but keeps print. The closed
    // states keep only refresh, and only revoked fades the card. Read-only removes the whole row,
    // even for an active referral.
    const Case cases[] = {
        {ReferralState::sent, false, false, true, false, true, true, 1.0},
        {ReferralState::inProgress, true, false, false, true, true, false, 1.0},
        {ReferralState::revoked, false, false, true, false, false, false, 0.72},
        {ReferralState::declined, false, false, true, false, false, false, 1.0},
        {ReferralState::expired, false, false, true, false, false, false, 1.0},
        {ReferralState::active, false, true, false, false, false, false, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state));
        Referral r = sentReferral(1);
        r.state = c.state;
        // Every row is urgent, so the highlight checked below can differ only through the state.
        r.urgency = ReferralUrgency::urgent;
        ReferralCard* k = make(r, c.busy, c.readOnly);
        k->setExpanded(true);
        EXPECT_EQ(k->actionsRow() != nullptr, !c.readOnly);
        EXPECT_EQ(k->refreshButton() != nullptr, c.refresh);
        EXPECT_EQ(k->busyRing() != nullptr, c.ring);
        EXPECT_EQ(k->printButton() != nullptr, c.print);
        EXPECT_EQ(k->cancelButton() != nullptr, c.cancel);
        EXPECT_DOUBLE_EQ(k->cardOpacity(), c.opacity);
        const bool closed = c.state == ReferralState::revoked || c.state == ReferralState::declined ||
                            c.state == ReferralState::expired;
        EXPECT_EQ(k->isHighlighted(), !closed) << "urgent and still open";
    }
}

TEST_F(ReferralCardTest, PrintTwiceQuicklyPrintsOnce)
{
    Referral r = sentReferral(44);
    // Without a token on the referral, this print goes through the share request, whose held
    // answer keeps the card in its printing state.
    r.token.reset();
    ReferralCard* k = make(r);
    k->setExpanded(true);
    click(k->printButton());
    settle();
    EXPECT_TRUE(k->isPrinting());
    EXPECT_TRUE(k->printRing());
    // Calls the method directly, since the ring is showing at this point. The guard must therefore
    // sit in print() itself and not only in the button.
    k->print();
    EXPECT_EQ(share.calls.log.size(), 1) << "a second press while printing does nothing";
    share.calls.complete(u"https://short.example/r/abc/"_s);
    settle();
    // Stops the test here if no job arrived, as the next line reads jobs[0].
    ASSERT_EQ(printer->jobs.size(), 1u);
    EXPECT_EQ(printer->jobs[0].jobName, u"referral-44"_s);
    EXPECT_FALSE(k->isPrinting());
    EXPECT_TRUE(k->printButton());
}

TEST_F(ReferralCardTest, OnlyAnExplicitYesCancels)
{
    ReferralCard* k = make(sentReferral(1));
    k->setExpanded(true);
    const struct {
        const char* answer;
        // The expected running total after this answer: still 0 after the barrier and after keep,
        // then 1. A revoke on either of the first two would already fail its own row.
        int revokes;
    } answers[] = {{"barrier", 0}, {"keep", 0}, {"confirm", 1}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        click(k->cancelButton());
        settle();
        DestructiveConfirm* d = shown<DestructiveConfirm>();
        ASSERT_TRUE(d);
        // The barrier is the area around the dialog. A click at (4, 4) lands in the modal's
        // corner, away from the buttons.
        if (QString::fromUtf8(a.answer) == u"barrier"_s)
            QTest::mouseClick(ResponsiveModal::current(&window), Qt::LeftButton, {}, QPoint(4, 4));
        else
            click(QString::fromUtf8(a.answer) == u"keep"_s ? d->keepButton() : d->confirmButton());
        settle();
        EXPECT_FALSE(shown<DestructiveConfirm>());
        EXPECT_EQ(revokes, a.revokes);
    }
}

TEST_F(ReferralCardTest, ReplyLinksAreKeptTwelveMinutesOnTheClock)
{
    Referral r = sentReferral(1);
    // The first file has an image type but no extension, the second a name but no type, so each is
    // judged on one source alone.
    r.attachments = {referralCardFile(5, u"scan"_s, u"image/png"_s), referralCardFile(6, u"report.pdf"_s, QString())};
    ReferralCard* k = make(r);
    k->setExpanded(true);
    ASSERT_EQ(replies.calls.log, QStringList{u"reply 5"_s}) << "only the picture asks, at once";
    replies.calls.complete(u"https://files.example/5?sig=1"_s);
    settle();
    ReferralReplyFileRow* row = k->replies()->fileRow(5);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isImage()) << "an image by its type, without an extension";
    EXPECT_EQ(row->tile(), ReferralReplyFileRow::Tile::image);
    EXPECT_FALSE(k->replies()->fileRow(6)->isImage());

    // 11:59 after the fetch the link is reused; at 12:00 it is fetched again.
    const struct {
        // The steps add up: 11:59, then one more second makes 12:00 since the fetch. Reusing the
        // link in the first step must not renew its age, or the second step would not ask.
        std::chrono::milliseconds after;
        bool asks;
    } edges[] = {{11min + 59s, false}, {1s, true}};
    for (const auto& e : edges) {
        // Closing and reopening before the clock moves checks the link at its present age. The
        // second close and open then checks it after the step.
        k->setExpanded(false);
        k->setExpanded(true);
        settle();
        EXPECT_EQ(replies.calls.waiting(), 0u) << "a fresh link: the thumbnail without a request";
        k->setExpanded(false);
        time.advance(e.after);
        k->setExpanded(true);
        settle();
        EXPECT_EQ(replies.calls.waiting(), e.asks ? 1u : 0u) << e.after.count();
        if (e.asks)
            replies.calls.complete(u"https://files.example/5?sig=2"_s);
        settle();
    }
}

TEST_F(ReferralCardTest, OpeningAReplyFileAlwaysAsksAndTellsAFailure)
{
    Referral r = sentReferral(1);
    // An author of only spaces counts as none, so the first head is just the date, without the
    // separating dot.
    r.notes = {note(u"All clear."_s, u"  "_s), note(u"Come back in a week."_s, u"Dr. Samir"_s)};
    // With no type given, the extension decides, in any letter case: HEIC is a picture and asks
    // for its link on opening, the pdf does not.
    r.attachments = {referralCardFile(6, u"report.pdf"_s, u"application/pdf"_s), referralCardFile(7, u"photo.HEIC"_s, QString())};
    ReferralCard* k = make(r);
    k->setExpanded(true);
    EXPECT_EQ(k->replies()->noteHeads(), (QStringList{u"Mar 7"_s, u"Dr. Samir · Mar 7"_s}));
    EXPECT_EQ(k->replies()->noteTexts(), (QStringList{u"All clear."_s, u"Come back in a week."_s}));
    EXPECT_FALSE(k->replies()->emptyText());

    // The picture's first link fails: the tile retries, forced, on a tap.
    ASSERT_EQ(replies.calls.log, QStringList{u"reply 7"_s});
    replies.calls.complete(fail(Failure::network()));
    settle();
    ReferralReplyFileRow* photo = k->replies()->fileRow(7);
    EXPECT_EQ(photo->tile(), ReferralReplyFileRow::Tile::noLink);
    EXPECT_EQ(photo->secondLine(), u"Couldn't load it. Tap to retry."_s);
    click(photo->tileWidget());
    ASSERT_EQ(replies.calls.waiting(), 1u);
    replies.calls.complete(u"https://files.example/7?sig=1"_s);
    settle();
    EXPECT_EQ(photo->tile(), ReferralReplyFileRow::Tile::image);
    // The error text gives way to the sender's name once the retry succeeds.
    EXPECT_EQ(photo->secondLine(), u"Dr. Samir"_s);

    ReferralReplyFileRow* pdf = k->replies()->fileRow(6);
    // Both clicks come before any settling, so the row has to mark itself as opening during the
    // first one.
    click(pdf);
    click(pdf);
    EXPECT_EQ(replies.calls.waiting(), 1u) << "a second tap while opening is ignored";
    EXPECT_TRUE(pdf->isOpening());
    replies.calls.complete(fail(Failure::network()));
    settle();
    // A failed open is told twice: in the snackbar and on the row itself, which offers the retry.
    EXPECT_EQ(snackbar(), u"Couldn't open the file. Try again."_s);
    EXPECT_EQ(pdf->secondLine(), u"Couldn't load it. Tap to retry."_s);

    // A fresh cached link is not enough to open: every open asks.
    click(photo);
    EXPECT_EQ(replies.calls.waiting(), 1u);

    Referral none = sentReferral(2);
    // Deletes the first card while the photo's request is still unanswered, so a card must be able
    // to go with a request open.
    ReferralCard* empty = make(none);
    empty->setExpanded(true);
    EXPECT_EQ(empty->replies()->emptyText(), u"No replies yet."_s);
}

} // namespace
} // namespace orv
