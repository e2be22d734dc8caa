/*
 * Drives a real LabComposer in a shown window, with a real bloc and search cubit behind it, and
 * checks what the widget shows and what reaches the repository. A click or bloc event leads to a
 * request that waits in the HandRepository; the test answers it by label and then reads the
 * composer, the bloc state or the repository log. Order matters: a request must be waiting before
 * it can be answered, a search is sent only after virtual time has moved on, and dialogs are
 * looked up after a settle pass. The fixture holds the shared objects and the helpers for these
 * steps.
 */
#include "features/lab_referrals/presentation/widgets/lab_composer.h"

#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"
#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"
#include "features/lab_referrals/presentation/state/lab_test_search_cubit.h"
#include "features/lab_referrals/presentation/widgets/lab_dialogs.h"

#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/visit_draft_registry.h"
#include "features/lab_referrals/hand_repository.h"
#include "support/discard_question.h"
#include "support/recording_analytics.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Brings the widget tree up to date after a dialog opens or closes. Deferred deletions are sent
// explicitly because processEvents does not run them when no event loop is active; without that, a
// widget handed to deleteLater could still be found by the next lookup.
void labComposerSettle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The ids of the labs and tests below are repeated as text in the request labels, such as
// "getLabTests 3" or "detachTest 3 502", so changing an id means changing those labels too.
const Lab kLabComposerCentral{3, u"Central Lab"_s};
const Lab kLabComposerNoor{4, u"Al-Noor Laboratories"_s};
const LabTest kLabComposerCbc{501, u"CBC"_s, u"58410-2"_s};
const LabTest kTsh{502, u"TSH"_s, {}};
// Left out of the menu that pickCentral answers, so it can serve as the catalogue test the lab
// does not list yet.
const LabTest kLipid{640, u"Lipid panel"_s, u"24331-1"_s};

// The members are public because the case table in SwitchingLabsAsksOnlyWithUnsavedWork reaches
// them through a LabComposerTest reference, which protected access would not allow from the
// derived test class.
class LabComposerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // A static switch that outlives the fixture, so TearDown has to turn it on again for the
        // tests that follow in the same process.
        Motion::setEnabled(false);
        window.resize(1000, 900);
        auto* column = new QVBoxLayout(&window);
        // Patient 77 and visit 12 come back in the logged createReferral line. The callback only
        // counts: the composer stays alive after it asks to close, so tests can go on reading it.
        composer = new LabComposer(bloc, search, 77, std::optional<qint64>(12), [this] { ++closes; }, &window);
        column->addWidget(composer);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Starting the bloc asks for the patient's referrals and for the labs. Only the referrals
        // are answered here; getLabs is left to the test, which chooses between a list, an empty
        // list and a failure.
        bloc.add(LabReferralStarted{77});
        ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 77"_s, QList<LabReferral>{}));
    }
    // Deletes the composer first, then runs the deletions still queued while the window, cubit and
    // bloc exist. Deleting a null pointer does nothing, which covers the test that has already
    // deleted the composer and cleared the pointer.
    void TearDown() override
    {
        delete composer;
        labComposerSettle();
        Motion::setEnabled(true);
    }

    // Needs getLabs to be waiting. A failed ASSERT in a helper like this one returns from the
    // helper only; the test records the failure and carries on.
    void loadLabs() { ASSERT_TRUE(repo->answer<QList<Lab>>(u"getLabs"_s, QList<Lab>{kLabComposerCentral, kLabComposerNoor})); }
    // Searches the chips the composer has now, so tests call it again after a change instead of
    // keeping a pointer. An unknown id gives null, which click reports as a failure.
    LabChip* chipOf(qint64 labId) const
    {
        for (LabChip* c : composer->labChips())
            if (c->lab().id == labId)
                return c;
        return nullptr;
    }
    // Central Lab picked, its menu CBC and TSH.
    void pickCentral()
    {
        loadLabs();
        click(chipOf(kLabComposerCentral.id));
        labComposerSettle();
        ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{kLabComposerCbc, kTsh}));
    }
    // Null is also an expected answer: tests use it to check that a removed test has left the row.
    LabMenuChip* menuChip(qint64 testId) const
    {
        for (LabMenuChip* c : composer->menuChips())
            if (c->test().id == testId)
                return c;
        return nullptr;
    }
    // The request goes out once 300 ms of virtual time have passed since the text was set, so the
    // clock is advanced before answering. The text stays in the field afterwards. The helper can
    // only answer with a list; failures are answered by hand.
    void searchFor(const QString& text, QList<LabTest> answer)
    {
        composer->searchField()->setText(text);
        time.advance(300ms);
        ASSERT_TRUE(repo->answer<QList<LabTest>>(u"search "_s + text, std::move(answer)));
    }
    // Gives null both when no modal is open and when the open one holds another kind of content. A
    // test can therefore check that LabSwitchConfirm is absent while CreateLabDialog is showing.
    template <typename Dialog>
    Dialog* open() const
    {
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        return modal ? qobject_cast<Dialog*>(modal->content()) : nullptr;
    }
    // Clicks close to the top left corner of the modal, away from its content, to act as a tap
    // outside. A modal must be open.
    void clickBarrier() const { QTest::mouseClick(ResponsiveModal::current(&window), Qt::LeftButton, {}, QPoint(4, 4)); }
    static void click(QWidget* w)
    {
        // Lets callers pass the result of a lookup straight in: a missing widget fails the test
        // here instead of being dereferenced.
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    }

    // Declaration order matters. The bloc and the cubit are built from the repository, and the
    // cubit also takes the virtual clock, so both come first. Destruction runs in reverse, so the
    // window goes before the cubit and bloc that its children use.
    std::shared_ptr<test::HandRepository> repo = std::make_shared<test::HandRepository>();
    test::VirtualTime time;
    std::unique_ptr<LabReferralBloc> ownedBloc = test::labBloc(repo, std::make_shared<test::RecordingAnalytics>());
    LabReferralBloc& bloc = *ownedBloc;
    LabTestSearchCubit search{std::make_shared<SearchLabTestsUseCase>(repo), time};
    QWidget window;
    LabComposer* composer = nullptr;
    int closes = 0;
};

TEST_F(LabComposerTest, TheLabRowFollowsTheLoadOfLabs)
{
    // SetUp left getLabs unanswered, so the row is still in its loading state.
    EXPECT_TRUE(composer->labRowLoading());
    EXPECT_FALSE(composer->addLabButton()->isVisibleTo(composer)) << "no Add lab while labs load and none is known";
    EXPECT_FALSE(composer->labRowMessage());
    EXPECT_FALSE(composer->selectedLabPart()->isVisibleTo(composer));

    ASSERT_TRUE(repo->answer<QList<Lab>>(u"getLabs"_s, fail(Failure{FailureKind::Network, u"NETWORK"_s})));
    EXPECT_FALSE(composer->labRowLoading());
    EXPECT_EQ(composer->labRowMessage(), u"Couldn't load labs"_s);
    EXPECT_TRUE(composer->addLabButton()->isVisibleTo(composer));

    // Starting again repeats both requests, so the referrals are answered once more before the
    // labs can take their next outcome, here an empty list.
    bloc.add(LabReferralStarted{77});
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 77"_s, QList<LabReferral>{}));
    ASSERT_TRUE(repo->answer<QList<Lab>>(u"getLabs"_s, QList<Lab>{}));
    EXPECT_EQ(composer->labRowMessage(), u"No labs yet. Add one to get started."_s);
    EXPECT_TRUE(composer->addLabButton()->isVisibleTo(composer));

    bloc.add(LabReferralStarted{77});
    ASSERT_TRUE(repo->answer<QList<LabReferral>>(u"getReferrals 77"_s, QList<LabReferral>{}));
    loadLabs();
    ASSERT_EQ(composer->labChips().size(), 2);
    EXPECT_EQ(composer->labChips()[0]->lab().name, kLabComposerCentral.name);
    EXPECT_FALSE(composer->labRowMessage());
    // No draft exists yet, so the tap selects the lab directly. Its getLabTests request is left
    // waiting, as this test looks only at the lab row.
    click(chipOf(kLabComposerNoor.id));
    EXPECT_TRUE(chipOf(kLabComposerNoor.id)->isSelected());
    EXPECT_FALSE(chipOf(kLabComposerCentral.id)->isSelected());
    EXPECT_TRUE(composer->selectedLabPart()->isVisibleTo(composer));
}

TEST_F(LabComposerTest, MenuChipsDraftOnlyChipsAndTheCountBadge)
{
    pickCentral();
    ASSERT_EQ(composer->menuChips().size(), 2);
    EXPECT_FALSE(composer->countBadge()) << "no badge at zero";
    click(menuChip(kTsh.id));
    EXPECT_TRUE(menuChip(kTsh.id)->isSelected());
    EXPECT_EQ(composer->countBadge(), u"1"_s);

    // A catalogue test the menu lacks shows after the menu, without a remove control.
    searchFor(u"lip"_s, {kLipid, kTsh});
    // Rows keep the order of the answer: Lipid panel at 0, TSH at 1. TSH was ticked in the menu
    // above, so its row is already marked.
    ASSERT_EQ(composer->resultRows().size(), 2);
    EXPECT_TRUE(composer->resultRows()[1]->inDraft()) << "TSH is a draft line already";
    click(composer->resultRows()[1]);
    EXPECT_TRUE(repo->log.filter(u"attachTest"_s).isEmpty()) << "a ticked result takes no taps";
    click(composer->resultRows()[0]);
    EXPECT_EQ(composer->searchField()->text(), QString()) << "picking clears the search";
    EXPECT_TRUE(composer->resultRows().isEmpty());
    // The attach request is still unanswered during the checks that follow. They show that the
    // picked test joins the draft at once, raising the badge from 1 to 2 before the lab's menu
    // contains it.
    ASSERT_TRUE(repo->isOpen(u"attachTest 3 640"_s));
    QList<LabMenuChip*> chips = composer->menuChips();
    ASSERT_EQ(chips.size(), 3);
    EXPECT_EQ(chips[2]->test().id, kLipid.id);
    EXPECT_TRUE(chips[2]->isSelected());
    EXPECT_FALSE(chips[2]->removeControl()) << "draft-only: nothing to remove from the menu";
    EXPECT_TRUE(chips[0]->removeControl());
    EXPECT_EQ(composer->countBadge(), u"2"_s);

    // A successful attach makes the bloc load the menu again. The new list contains Lipid panel,
    // so its chip becomes a menu chip with a remove control.
    ASSERT_TRUE(repo->answer<void>(u"attachTest 3 640"_s, {}));
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{kLabComposerCbc, kTsh, kLipid}));
    ASSERT_TRUE(menuChip(kLipid.id));
    EXPECT_TRUE(menuChip(kLipid.id)->removeControl()) << "once the menu has it";

    // Removing from the menu asks first, and takes the line from the draft.
    click(menuChip(kTsh.id)->removeControl());
    auto* dialog = open<RemoveTestDialog>();
    ASSERT_TRUE(dialog);
    click(dialog->removeButton());
    ASSERT_TRUE(repo->answer<void>(u"detachTest 3 502"_s, {}));
    labComposerSettle();
    EXPECT_FALSE(menuChip(kTsh.id));
    // TSH and Lipid panel made two lines; removing TSH leaves one.
    EXPECT_EQ(composer->countBadge(), u"1"_s);

    // Arabic digits in the badge.
    composer->setLocale(QLocale(QLocale::Arabic));
    ASSERT_TRUE(composer->countBadge());
    EXPECT_TRUE(composer->countBadge()->contains(u'١'));
}

TEST_F(LabComposerTest, MenuAndSearchMessages)
{
    loadLabs();
    click(chipOf(kLabComposerCentral.id));
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, fail(Failure{FailureKind::Network, u"NETWORK"_s})));
    EXPECT_EQ(composer->menuMessage(), u"Couldn't load this lab's tests"_s);
    // The failed menu left nothing in the draft, so this switch goes through without a question.
    click(chipOf(kLabComposerNoor.id));
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 4"_s, QList<LabTest>{}));
    EXPECT_EQ(composer->menuMessage(), u"This lab has no listed tests. Search the catalogue below."_s);

    // Typed and timed by hand because searchFor can only answer with a list, and this search has
    // to fail.
    composer->searchField()->setText(u"zz"_s);
    time.advance(300ms);
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"search zz"_s, fail(Failure{FailureKind::Network, u"NETWORK"_s})));
    EXPECT_EQ(composer->searchMessage(), u"Search failed"_s);
    // The text differs from the failed one, so a new request goes out under its own label and the
    // failure message gives way to the empty one.
    searchFor(u"zzz"_s, {});
    EXPECT_EQ(composer->searchMessage(), u"No matching tests"_s);
    EXPECT_TRUE(composer->resultRows().isEmpty());
}

TEST_F(LabComposerTest, SwitchingLabsAsksOnlyWithUnsavedWork)
{
    enum class Answer { none, keep, go, barrier };
    // Each case runs prepare while Central Lab is selected and then taps Al-Noor. The field asks
    // tells whether LabSwitchConfirm must open, answer is what the test does with it, and switched
    // tells whether Al-Noor ends up selected. Blank notes and search text do not count as work,
    // while a changed urgency does, even without a ticked test.
    const struct {
        const char* name;
        std::function<void(LabComposerTest&)> prepare;
        bool asks;
        Answer answer;
        bool switched;
    } cases[] = {
        {"no form data", [](LabComposerTest&) {}, false, Answer::none, true},
        {"urgency only", [](LabComposerTest& t) { t.composer->setUrgency(LabReferralUrgency::low); }, true, Answer::go, true},
        {"notes of spaces", [](LabComposerTest& t) { t.composer->notesField()->setPlainText(u"   \n "_s); }, false,
         Answer::none, true},
        {"search text only", [](LabComposerTest& t) { t.composer->searchField()->setText(u"c"_s); }, false, Answer::none,
         true},
        {"a ticked test, keep editing", [](LabComposerTest& t) { click(t.menuChip(kLabComposerCbc.id)); }, true, Answer::keep, false},
        {"notes, a tap outside", [](LabComposerTest& t) { t.composer->notesField()->setPlainText(u"fasting"_s); }, true,
         Answer::barrier, false},
    };
    loadLabs();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Returns to a common start, since a case that kept its work leaves it in the composer.
        composer->setUrgency(LabReferralUrgency::normal);
        composer->notesField()->clear();
        composer->searchField()->clear();
        // Selecting through the bloc bypasses the composer's question and loads the menu even if
        // Al-Noor is already selected. It also drops a line ticked by an earlier case; otherwise
        // the next tap on Central Lab would ask and getLabTests 3 would not be waiting.
        bloc.add(LabSelected{kLabComposerNoor});
        ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 4"_s, QList<LabTest>{}));
        click(chipOf(kLabComposerCentral.id));
        labComposerSettle();
        ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{kLabComposerCbc, kTsh}));
        c.prepare(*this);
        click(chipOf(kLabComposerNoor.id));
        labComposerSettle();
        auto* confirm = open<LabSwitchConfirm>();
        EXPECT_EQ(confirm != nullptr, c.asks);
        // Branches on what really opened, not on what was expected. If a question appears in a
        // case that expects none, the last branch closes it, so the next case does not start
        // behind a modal.
        if (confirm) {
            if (c.answer == Answer::keep)
                click(confirm->keepButton());
            else if (c.answer == Answer::go)
                click(confirm->switchButton());
            else
                clickBarrier();
            labComposerSettle();
            EXPECT_FALSE(open<LabSwitchConfirm>());
        }
        ASSERT_TRUE(bloc.state().selectedLab);
        EXPECT_EQ(bloc.state().selectedLab->id, c.switched ? kLabComposerNoor.id : kLabComposerCentral.id);
        if (c.switched) {
            // A completed switch must have asked for Al-Noor's menu. Answering it here also keeps
            // the count of waiting requests at zero for the check below.
            EXPECT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 4"_s, QList<LabTest>{}));
            EXPECT_EQ(composer->urgency(), LabReferralUrgency::normal);
            EXPECT_TRUE(composer->notesField()->toPlainText().isEmpty());
            EXPECT_TRUE(composer->searchField()->text().isEmpty()) << "the switch clears the search";
        } else {
            EXPECT_TRUE(composer->hasFormData()) << "kept as it was";
        }
        // Tapping the selected lab does nothing, with or without unsaved work.
        click(chipOf(bloc.state().selectedLab->id));
        labComposerSettle();
        EXPECT_FALSE(open<LabSwitchConfirm>());
        // Everything requested so far has been answered, so a request still waiting would come
        // from the tap on the selected lab. The log is printed to show which one.
        EXPECT_EQ(repo->waiting(), 0u) << repo->log.join(u'\n').toStdString();
    }
}

TEST_F(LabComposerTest, AddLabAsksTheSameAndACancelledDialogKeepsEverything)
{
    loadLabs();
    click(composer->addLabButton());
    labComposerSettle();
    EXPECT_FALSE(open<LabSwitchConfirm>()) << "no lab selected: no question";
    ASSERT_TRUE(open<CreateLabDialog>());
    click(open<CreateLabDialog>()->actions()->cancelButton());
    labComposerSettle();

    // From here there is work to lose: one ticked test, an urgency and notes.
    click(chipOf(kLabComposerCentral.id));
    ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{kLabComposerCbc, kTsh}));
    click(menuChip(kLabComposerCbc.id));
    composer->setUrgency(LabReferralUrgency::urgent);
    composer->notesField()->setPlainText(u"Fasting"_s);

    click(composer->addLabButton());
    labComposerSettle();
    ASSERT_TRUE(open<LabSwitchConfirm>());
    click(open<LabSwitchConfirm>()->keepButton());
    labComposerSettle();
    EXPECT_FALSE(open<CreateLabDialog>()) << "keep editing opens no dialog";

    // Agreeing to the switch only opens the dialog. The checks after the cancel show that the
    // selected lab, the draft line, the urgency and the notes are untouched, so nothing may be
    // cleared before a lab has been created.
    click(composer->addLabButton());
    labComposerSettle();
    click(open<LabSwitchConfirm>()->switchButton());
    labComposerSettle();
    ASSERT_TRUE(open<CreateLabDialog>());
    click(open<CreateLabDialog>()->actions()->cancelButton());
    labComposerSettle();
    EXPECT_EQ(bloc.state().selectedLab->id, kLabComposerCentral.id);
    EXPECT_EQ(bloc.state().draftLineItems.size(), 1);
    EXPECT_EQ(composer->urgency(), LabReferralUrgency::urgent);
    EXPECT_EQ(composer->notesField()->toPlainText(), u"Fasting"_s);

    // Created: the new lab is selected and the local part starts over.
    click(composer->addLabButton());
    labComposerSettle();
    click(open<LabSwitchConfirm>()->switchButton());
    labComposerSettle();
    auto* d = open<CreateLabDialog>();
    ASSERT_TRUE(d);
    d->nameField()->input()->setText(u"Dar Lab"_s);
    d->phoneField()->input()->setText(u"07701234567"_s);
    d->submit();
    // The phone reaches the repository in international form: 07701234567 loses its leading 0 and
    // gains +964, giving +9647701234567. The label must carry that form to match.
    ASSERT_TRUE(repo->answer<Lab>(u"createLab Dar Lab +9647701234567"_s, Lab{9, u"Dar Lab"_s}));
    labComposerSettle();
    EXPECT_FALSE(open<CreateLabDialog>());
    EXPECT_EQ(bloc.state().selectedLab->id, 9);
    EXPECT_EQ(composer->urgency(), LabReferralUrgency::normal);
    EXPECT_TRUE(composer->notesField()->toPlainText().isEmpty());
    // The new lab comes ahead of labs 3 and 4, although getLabs has not been answered again.
    EXPECT_EQ(composer->labChips().first()->lab().id, 9);
}

TEST_F(LabComposerTest, SendIsEnabledOnlyWithALineAndNoActionRunning)
{
    pickCentral();
    composer->setUrgency(LabReferralUrgency::urgent);
    composer->notesField()->setPlainText(u"  fasting  "_s);
    EXPECT_FALSE(composer->sendButton()->canSend()) << "notes and urgency without a test";
    click(menuChip(kLabComposerCbc.id));
    EXPECT_TRUE(composer->sendButton()->canSend());
    EXPECT_DOUBLE_EQ(composer->sendButton()->glow(), 1.0);

    // Another action: disabled without a spinner.
    showCreateTestDialog(composer, bloc);
    auto* d = open<CreateTestDialog>();
    ASSERT_TRUE(d);
    d->nameField()->input()->setText(u"Ferritin"_s);
    d->submit();
    EXPECT_FALSE(composer->sendButton()->canSend());
    EXPECT_FALSE(composer->sendButton()->isBusy());
    // Two spaces stand in the label because no code was entered.
    ASSERT_TRUE(repo->answer<LabTest>(u"createTest  Ferritin"_s, fail(Failure{FailureKind::Network, u"NETWORK"_s})));
    click(d->actions()->cancelButton());
    labComposerSettle();
    // Closing the dialog does not end the failed action. The send button needs this reset event,
    // which the test adds by hand.
    bloc.add(LabReferralActionStatusReset{});
    EXPECT_TRUE(composer->sendButton()->canSend());

    // The pressed look.
    QTest::mousePress(composer->sendButton(), Qt::LeftButton, {}, composer->sendButton()->rect().center());
    EXPECT_DOUBLE_EQ(composer->sendButton()->scale(), 0.96);
    // Released at (-5, -5), outside the button, so the pressed look ends without a click and
    // nothing is sent yet.
    QTest::mouseRelease(composer->sendButton(), Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_DOUBLE_EQ(composer->sendButton()->scale(), 1.0);

    // Sending: the spinner, the notes as typed, the visit of the composer.
    click(composer->sendButton());
    EXPECT_TRUE(composer->sendButton()->isBusy());
    EXPECT_FALSE(composer->sendButton()->canSend());
    ASSERT_TRUE(repo->isOpen(u"createReferral"_s));
    // The notes keep both spaces on each side, so they are sent untrimmed. Urgency 2 is the
    // integer value of LabReferralUrgency::urgent, so reordering that enum would break this text.
    EXPECT_TRUE(repo->log.contains(u"  lab 3 patient 77 visit 12 urgency 2 notes '  fasting  ' tests CBC"_s))
        << repo->log.join(u'\n').toStdString();

    // A failure keeps everything and the tab's reset enables it again.
    ASSERT_TRUE(repo->answer<LabReferral>(u"createReferral"_s, fail(Failure{FailureKind::Network, u"NETWORK"_s})));
    // The action is over, so the spinner stops, but the composer neither closes nor clears its
    // fields.
    EXPECT_FALSE(composer->sendButton()->isBusy());
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(composer->urgency(), LabReferralUrgency::urgent);
    bloc.add(LabReferralActionStatusReset{});
    EXPECT_TRUE(composer->sendButton()->canSend());
}

TEST_F(LabComposerTest, ASuccessfulSendResetsAndAsksToClose)
{
    pickCentral();
    click(menuChip(kLabComposerCbc.id));
    composer->setUrgency(LabReferralUrgency::low);
    composer->notesField()->setPlainText(u"Fasting"_s);
    // The clock is not advanced after this, so the test answers no search request; the text is
    // there to show that a successful send clears it.
    composer->searchField()->setText(u"tsh"_s);
    click(composer->sendButton());
    LabReferral sent;
    sent.id = 900;
    sent.labName = kLabComposerCentral.name;
    ASSERT_TRUE(repo->answer<LabReferral>(u"createReferral"_s, sent));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(composer->urgency(), LabReferralUrgency::normal);
    EXPECT_TRUE(composer->notesField()->toPlainText().isEmpty());
    EXPECT_TRUE(composer->searchField()->text().isEmpty());
    // The cubit is reset along with the field, so no earlier search state is left behind for the
    // next order.
    EXPECT_TRUE(search.state().is<LabTestSearchIdle>());
    EXPECT_FALSE(composer->selectedLabPart()->isVisibleTo(composer));
    // The reset produces another bloc state after the success; the close callback must not run
    // again because of it.
    bloc.add(LabReferralActionStatusReset{});
    EXPECT_EQ(closes, 1) << "once per success";
}

TEST_F(LabComposerTest, UnsavedWorkIsReportedIntoTheLabSlot)
{
    // Declared before the scope, which holds a pointer to it, so the scope is destroyed first.
    // Both are locals and end before TearDown, which is why the composer is deleted inside this
    // test.
    VisitDraftRegistry registry;
    VisitDraftScope scope(&registry, &window);
    // The reporter finds the scope when the composer moves in the tree.
    composer->setParent(nullptr);
    composer->setParent(&window);
    // setParent hides a widget, so it has to be shown again before it can be clicked.
    composer->show();
    pickCentral();
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::lab)) << "a selected lab alone is no work";
    composer->searchField()->setText(u"cb"_s);
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::lab)) << "nor is search text";
    composer->notesField()->setPlainText(u"  "_s);
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::lab));
    composer->notesField()->setPlainText(u"x"_s);
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::lab)) << "every change of the notes";
    composer->notesField()->clear();
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::lab));
    composer->setUrgency(LabReferralUrgency::urgent);
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::lab));
    // Back to normal, so that the ticked test alone accounts for the next dirty state.
    composer->setUrgency(LabReferralUrgency::normal);
    click(menuChip(kLabComposerCbc.id));
    EXPECT_TRUE(registry.isDirty(VisitDraftSlot::lab)) << "every new bloc state";
    delete composer;
    // Keeps TearDown from deleting the composer a second time.
    composer = nullptr;
    EXPECT_FALSE(registry.isDirty(VisitDraftSlot::lab)) << "clean once the composer goes, whatever the bloc holds";
    // The ticked line belongs to the bloc and outlives the composer. The registry slot follows the
    // composer's lifetime, not the draft's.
    EXPECT_TRUE(bloc.state().hasDraft());
}

// The cross asks first while notes or an urgency would go with the
// composer (ticked tests stay in the holder), in the page's language; only
// "Discard" closes it, and "Keep editing" keeps what was entered.
TEST_F(LabComposerTest, TheCrossAsksBeforeNotesOrAnUrgencyAreDropped)
{
    struct Case {
        const char* entered; // "", "notes", "urgency", "test"
        const char* answer;  // none: no question
        // How many times the close callback must have run by the end of the case: 1 if the
        // composer may close, 0 if the user keeps editing.
        int closes;
    };
    // Six cases in each of two languages. A ticked test closes without a question because its line
    // lives in the bloc, whereas notes and urgency exist only in the composer and are tried with
    // both answers.
    const Case cases[] = {
        {"", nullptr, 1},          {"test", nullptr, 1},       {"notes", "keep", 0},
        {"notes", "confirm", 1},   {"urgency", "keep", 0},     {"urgency", "confirm", 1},
    };
    const std::pair<QLocale, QString> languages[] = {
        {QLocale(QLocale::English), u"Discard this lab order?"_s},
        {QLocale(QLocale::Arabic, QLocale::Iraq), u"تجاهل طلب المختبر هذا؟"_s},
    };
    pickCentral();
    for (const auto& [locale, title] : languages) {
        // A child widget without a locale of its own inherits the window's, so this one call sets
        // the language the question is expected to use.
        window.setLocale(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(locale.name().toStdString() + " " + c.entered + " " + (c.answer ? c.answer : "-"));
            // The counter belongs to the fixture and would otherwise add up across the cases.
            closes = 0;
            // Made a std::string so that the comparisons below compare text; == on two const char
            // pointers would compare addresses.
            const std::string entered = c.entered;
            if (entered == "notes")
                composer->notesField()->setPlainText(u"fasting"_s);
            else if (entered == "urgency")
                composer->setUrgency(LabReferralUrgency::urgent);
            else if (entered == "test")
                click(menuChip(kLabComposerCbc.id));
            click(composer->closeControl());
            labComposerSettle();
            // Searches the whole window, so a question from the previous case that still awaited
            // deletion would be found too. The settle pass after each answer prevents that.
            auto* question = window.findChild<DestructiveConfirm*>();
            ASSERT_EQ(question != nullptr, c.answer != nullptr);
            if (question) {
                EXPECT_TRUE(test::discardQuestionTexts(question).contains(title));
                // Asking must not close the composer by itself; the callback may run only after
                // the answer.
                EXPECT_EQ(closes, 0);
                test::answerDiscardQuestion(&window, question, QString::fromLatin1(c.answer));
                labComposerSettle();
            }
            EXPECT_EQ(closes, c.closes);
            if (entered == "notes" && !c.closes) {
                EXPECT_EQ(composer->notesField()->toPlainText(), u"fasting"_s);
            }
            if (entered == "urgency" && !c.closes) {
                EXPECT_EQ(composer->urgency(), LabReferralUrgency::urgent);
            }
            // The close callback only counts, so the same composer serves the next case and its
            // fields have to be put back by hand.
            composer->notesField()->clear();
            composer->setUrgency(LabReferralUrgency::normal);
            // A second click on the same chip takes the tick away again, leaving no draft line for
            // the next case.
            if (entered == "test")
                click(menuChip(kLabComposerCbc.id));
        }
    }
}

} // namespace
} // namespace orv
