// The referral tab over the real state holder: what it shows in live and
// history mode, the snackbar of every action, and the print after a send.
#include "features/referrals/presentation/widgets/referral_tab.h"

#include "features/referrals/presentation/widgets/referral_composer.h"

#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/print/paper_size_dialog.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/visit_draft_registry.h"
#include "referral_view_fixture.h"

#include <QVBoxLayout>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using test::doctor;
using test::sentReferral;
using test::settle;
using test::visitWith;

// Keeps one tab at a time in the fixture's window. The holder belongs to the base class and
// outlives each tab, so a test can swap a live tab for a history tab over the same loaded list.
class ReferralTabTest : public test::ReferralViewFixture {
protected:
    void SetUp() override
    {
        ReferralViewFixture::SetUp();
        // A layout constructed with the window as parent becomes that window's layout; make()
        // depends on it when it calls window.layout()->addWidget().
        new QVBoxLayout(&window);
    }
    void TearDown() override
    {
        // The tab goes first, so the base teardown closes modals and takes back the timer source
        // with no tab left to react.
        delete tab;
        ReferralViewFixture::TearDown();
    }
    // Replaces the current tab. A viewed visit forces read-only whatever the flag says, so make(3)
    // gives the history of visit 3 and make() the live, editable tab. It settles before returning,
    // so callers can read the widgets at once.
    ReferralTab* make(std::optional<qint64> viewed = std::nullopt, bool readOnly = false, QList<Visit> visits = {})
    {
        // Deleted directly, not through the event loop, so two tabs never listen to the holder
        // together. On the first call the pointer is null and the delete does nothing.
        delete tab;
        ReferralCardServices services{printing(), &time, {}, {}};
        tab = new ReferralTab(bloc, 5, 10, std::move(visits), viewed, readOnly || viewed.has_value(), 41,
                              u"male"_s, std::move(services), &window);
        window.layout()->addWidget(tab);
        tab->show();
        settle();
        return tab;
    }
    // Keeps the order of the cards, so comparisons check the sequence as well as the membership.
    static QList<qint64> ids(const QList<ReferralCard*>& cards)
    {
        QList<qint64> out;
        for (ReferralCard* c : cards)
            out << c->referral().id;
        return out;
    }
    PaperSizeDialog* paperDialog() const { return shown<PaperSizeDialog>(); }

    // Clears itself when the tab is destroyed, which is why both make() and TearDown() may delete
    // it without checking.
    QPointer<ReferralTab> tab;
};

// Builds the expected text through the resolver itself, so the tests follow a change of wording in
// the English strings.
QString networkMessage()
{
    return FailureResolver::toMessage(Failure::network(), AppLocalizations::of(QLocale(QLocale::English)));
}

Referral sharing(qint64 id, QList<qint64> visits)
{
    Referral r = sentReferral(id);
    r.sharedVisits = std::move(visits);
    return r;
}

TEST_F(ReferralTabTest, LiveAndHistoryModesShowWhatTheyShould)
{
    ReferralTab* t = make();
    EXPECT_EQ(t->section(), ReferralTab::Section::content) << "before the first load: the content of an empty list";
    // The event is added directly because start() answers both loads at once and would skip the
    // loading section checked next.
    bloc.add(ReferralStarted{5, 41, u"male"_s});
    settle();
    EXPECT_EQ(t->section(), ReferralTab::Section::loading);
    // The contacts are still unanswered here: a failed patient file is enough to show the error
    // section.
    patients->profile.complete(fail(Failure::network()));
    settle();
    EXPECT_EQ(t->section(), ReferralTab::Section::error);
    click(t->retryButton());
    settle();
    // Two entries mean that the retry button asked for the patient file again, and the second one
    // shows it was for the same patient.
    ASSERT_EQ(patients->profile.log.size(), 2);
    EXPECT_EQ(patients->profile.log[1], u"profile 5"_s);
    patients->profile.complete(PatientFullProfile{});
    contacts->list.complete(QList<Contact>{});
    settle();
    EXPECT_EQ(t->section(), ReferralTab::Section::content);
    EXPECT_TRUE(t->composer()) << "an editable tab without referrals opens on the composer";
    EXPECT_FALSE(t->newReferralButton()->isVisible());
    click(t->composer()->closeControl());
    settle();
    EXPECT_TRUE(t->composer()) << "closing has no visible effect while the list is empty";

    // Both rows are read only, so no composer takes the place of the empty state. Only the row
    // without a viewed visit has a second line; for visit 3 it must be absent, not just empty.
    const struct {
        std::optional<qint64> viewed;
        bool readOnly;
        QString title;
        std::optional<QString> line;
    } empties[] = {
        {std::nullopt, true, u"No referrals yet"_s,
         u"Refer this patient to a doctor and share their record over a secure link."_s},
        {3, true, u"No referrals for this visit"_s, std::nullopt},
    };
    for (const auto& e : empties) {
        ReferralTab* ro = make(e.viewed, e.readOnly);
        EXPECT_FALSE(ro->composer());
        EXPECT_TRUE(ro->emptyState()->isVisible());
        EXPECT_EQ(ro->emptyTitle(), e.title);
        EXPECT_EQ(ro->emptyLine(), e.line);
    }

    bloc.add(ReferralListRefreshed{5});
    // Referrals 1 and 3 share visit 3, while 2 shares visit 4 alone. The history of visit 3
    // therefore shows {1, 3} with a heading count of 2, and the live tab shows all three.
    patients->profile.complete(PatientFullProfile{.referrals = {sharing(1, {3, 4}), sharing(2, {4}), sharing(3, {3})}});
    settle();
    ReferralTab* history = make(3);
    EXPECT_EQ(ids(history->cards()), (QList<qint64>{1, 3}));
    EXPECT_EQ(history->listHeading(), u"REFERRALS SHARED WITH THIS VISIT · 2"_s);
    EXPECT_FALSE(history->newReferralButton()->isVisible());
    EXPECT_FALSE(history->cards()[0]->actionsRow()) << "read only: no actions";

    ReferralTab* live = make();
    EXPECT_EQ(ids(live->cards()), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(live->listHeading(), u"REFERRALS · 3"_s);
    EXPECT_FALSE(live->composer());
    ASSERT_TRUE(live->newReferralButton()->isVisible());
    // This reload is left unanswered to look at the tab meanwhile, and is then failed to show that
    // the old cards survive.
    bloc.add(ReferralListRefreshed{5});
    settle();
    EXPECT_TRUE(live->refreshSpinning());
    EXPECT_EQ(live->cards().size(), 3) << "the cards stay while the list reloads";
    patients->profile.complete(fail(Failure::network()));
    settle();
    EXPECT_EQ(live->cards().size(), 3) << "a failed reload keeps the list";
    // With referrals in the list the composer is optional: the button opens it and closing really
    // removes it, unlike in the empty list above.
    click(live->newReferralButton());
    settle();
    EXPECT_TRUE(live->composer());
    EXPECT_FALSE(live->newReferralButton()->isVisible());
    click(live->composer()->closeControl());
    settle();
    EXPECT_FALSE(live->composer());
    EXPECT_TRUE(live->newReferralButton()->isVisible());
}

// A chosen doctor stays in the holder when the composer closes and comes
// back with it: the referral slot stays dirty while one is kept.
TEST_F(ReferralTabTest, ADoctorKeptAfterTheComposerClosesStaysUnsentWork)
{
    VisitDraftRegistry registry;
    // In place before make(), so the tab is built inside the scope. The registry is declared first
    // and so outlives the scope that points to it.
    VisitDraftScope draftScope(&registry, &window);
    start({sentReferral(1)}, {doctor(7, u"Dr. Rana"_s)});
    ReferralTab* t = make();
    click(t->newReferralButton());
    settle();
    ASSERT_TRUE(t->composer());
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::referral));
    bloc.add(ReferralContactSelected{doctor(7, u"Dr. Rana"_s)});
    settle();
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::referral));
    click(t->composer()->closeControl());
    settle();
    ASSERT_FALSE(t->composer());
    EXPECT_TRUE(bloc.state().selectedContact.has_value()) << "the holder keeps the doctor";
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::referral)) << "kept, so not clean";
    click(t->newReferralButton());
    settle();
    ASSERT_TRUE(t->composer());
    // Clearing the contact is what empties the slot. Closing the composer, as done before, leaves
    // the doctor chosen and the slot dirty.
    t->composer()->clearContact();
    settle();
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::referral));
    click(t->composer()->closeControl());
    settle();
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::referral));

    // A past visit's tab never speaks for the slot.
    bloc.add(ReferralContactSelected{doctor(7, u"Dr. Rana"_s)});
    settle();
    // Swaps the live tab for the history of visit 3 while the holder still has the doctor
    // selected. The slot must read clean all the same.
    make(3);
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::referral));
}

// Each row adds an event and answers its request by hand, then expects one snackbar with the right
// text and variant, and a status that is back to idle.
TEST_F(ReferralTabTest, EveryActionIsToldOnceThenReset)
{
    start({sentReferral(1)}, {doctor(7, u"Dr. Huda"_s)});
    make();
    struct Case {
        const char* what;
        std::function<void()> act;
        QString message;
        AppSnackbarVariant variant;
    };
    const Case cases[] = {
        {"refresh", [&] {
             bloc.add(ReferralRefreshed{1});
             referrals->read.complete(sentReferral(1));
         }, u"Referral updated"_s, AppSnackbarVariant::info},
        {"cancel", [&] {
             // A cancel takes two answers: the revoke itself, then a fresh read of the referral.
             bloc.add(ReferralRevokeRequested{1});
             referrals->revoked.complete({});
             referrals->read.complete(sentReferral(1));
         }, u"Referral cancelled"_s, AppSnackbarVariant::success},
        {"doctor added", [&] {
             bloc.add(ReferralContactCreated{u"Dr. Ali"_s, u"+9647700000009"_s, QString()});
             contacts->created.complete(doctor(8, u"Dr. Ali"_s));
         }, u"Doctor added"_s, AppSnackbarVariant::success},
        {"failed refresh", [&] {
             bloc.add(ReferralRefreshed{1});
             referrals->read.complete(fail(Failure::network()));
         }, networkMessage(), AppSnackbarVariant::error},
        {"the same failure again", [&] {
             // Identical to the row before it, so it shows that the return to idle lets an equal
             // failure be told a second time.
             bloc.add(ReferralRefreshed{1});
             referrals->read.complete(fail(Failure::network()));
         }, networkMessage(), AppSnackbarVariant::error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a card left by the previous row could pass for the new one, above all
        // where two rows expect the same text.
        if (AppSnackbarCard* old = AppSnackbar::current())
            delete old;
        c.act();
        settle();
        AppSnackbarCard* card = AppSnackbar::current();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->message(), c.message);
        EXPECT_EQ(card->variant(), c.variant);
        EXPECT_EQ(bloc.state().actionStatus, ReferralActionStatus::idle);
        // A second round of events must leave the same card in place; another pointer would mean
        // the outcome was told twice.
        settle();
        EXPECT_EQ(AppSnackbar::current(), card) << "once";
    }

    // The letter dialog speaks for its own outcomes.
    for (const bool ok : {true, false}) {
        delete AppSnackbar::current();
        bloc.add(ReferralLetterDraftRequested{5, 10, u"reason"_s});
        if (ok)
            referrals->letter.complete(u"Dear colleague"_s);
        else
            referrals->letter.complete(fail(Failure::network()));
        settle();
        EXPECT_FALSE(AppSnackbar::current()) << ok;
        // The status is reset by hand here, so that the second round starts from idle.
        bloc.add(ReferralActionStatusReset{});
        settle();
    }

    // A success snackbar lives its duration in virtual time.
    bloc.add(ReferralRefreshed{1});
    referrals->read.complete(sentReferral(1));
    settle();
    // Guarded because the card may be destroyed once its time is up; the last check accepts either
    // a hidden card or a deleted one.
    QPointer<AppSnackbarCard> card = AppSnackbar::current();
    ASSERT_TRUE(card);
    const auto life = appSnackbarStyle(AppSnackbarVariant::info).duration;
    // One millisecond before the end the card must still be up. The next two seconds carry the
    // clock past the limit and leave room for the card to go.
    time.advance(life - 1ms);
    EXPECT_TRUE(card && card->isShown());
    time.advance(2s);
    settle();
    EXPECT_TRUE(!card || !card->isShown());
}

// Sends twice, first over WhatsApp and then as a printed code. Only the second may ask for a paper
// size, and that question has to outlive the composer that started it.
TEST_F(ReferralTabTest, SendAndPrintPrintsFromTheTabAfterTheComposerHasClosed)
{
    start({sentReferral(1)}, {doctor(7, u"Dr. Huda 🩺"_s)});
    ReferralTab* t = make(std::nullopt, false, {visitWith(10, 1)});
    // Expanded before anything is sent, to check at the end that new cards placed above it do not
    // disturb it.
    t->cards()[0]->setExpanded(true);
    struct Case {
        ReferralDelivery delivery;
        qint64 id;
        bool prints;
    };
    const Case cases[] = {{ReferralDelivery::whatsapp, 60, false}, {ReferralDelivery::printedQr, 61, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.delivery));
        click(t->newReferralButton());
        settle();
        ReferralComposer* composer = t->composer();
        ASSERT_TRUE(composer);
        click(composer->contactRows().at(0));
        settle();
        click(composer->deliveryRows().at(c.delivery == ReferralDelivery::whatsapp ? 0 : 1));
        settle();
        click(composer->sendButton());
        settle();
        // The service's answer supplies the id, so the first send becomes card 60 and the second
        // card 61, each at the head of the list.
        referrals->created.complete(sentReferral(c.id, u"Dr. Huda 🩺"_s));
        settle();
        EXPECT_FALSE(t->composer()) << "the composer closed";
        EXPECT_EQ(snackbar(), u"Referral sent to Dr. Huda 🩺"_s);
        EXPECT_EQ(t->cards()[0]->referral().id, c.id) << "the new referral heads the list";
        EXPECT_EQ(paperDialog() != nullptr, c.prints) << "the paper question belongs to the tab's window";
        if (!c.prints)
            continue;
        click(paperDialog()->option(PaperSize::a5));
        settle();
        ASSERT_EQ(printer->jobs.size(), 1u);
        // The job is named after the referral in the answer: id 61 gives "referral-61".
        EXPECT_EQ(printer->jobs[0].jobName, u"referral-61"_s);
    }
    // The card that was expanded kept its expansion under the two new ones.
    ASSERT_EQ(ids(t->cards()), (QList<qint64>{61, 60, 1}));
    // card() is asked by referral id, not by position: referral 1 has moved from first place to
    // third.
    EXPECT_TRUE(t->card(1)->isExpanded());
    EXPECT_FALSE(t->card(61)->isExpanded());

    // A state repeated after the reset prints nothing more.
    bloc.add(ReferralListRefreshed{5});
    // Brings back the very referral that was printed, so a tab that printed on seeing it in the
    // state would add a second job.
    patients->profile.complete(PatientFullProfile{.referrals = {sentReferral(61)}});
    settle();
    EXPECT_EQ(printer->jobs.size(), 1u);
}

} // namespace
} // namespace orv
