/*
 * Drives the dialogs for adding a lab, creating a test and removing one with key and mouse events
 * in a shown window, then reads their widgets back. Behind them runs a real bloc whose repository
 * holds a request until the test answers it by its key, so the busy time between request and reply
 * can be looked at. A dialog's outcome comes back as a task: true after success, nullopt after
 * Cancel. A case therefore shows the dialog, finds it with open(), acts, answers, settles and then
 * awaits the task.
 */
#include "features/lab_referrals/presentation/widgets/lab_dialogs.h"

#include "features/lab_referrals/domain/usecases/lab_referral_use_cases.h"
#include "features/lab_referrals/presentation/state/lab_referral_bloc.h"

#include "core/phone/country_dial_chip.h"
#include "core/phone/phone_country.h"
#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/responsive_modal.h"
#include "features/lab_referrals/hand_repository.h"
#include "support/recording_analytics.h"
#include "support/leave_table.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;

// Sends deferred deletions explicitly because processEvents() does not deliver them when the test
// runs outside an event loop; a closed dialog could otherwise still be found in the window.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

class LabDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The switch is static, so it outlives this fixture; TearDown turns it on again for the
        // tests that follow.
        Motion::setEnabled(false);
        window.resize(1000, 760);
        window.show();
        // A fatal failure in SetUp makes the framework skip the test body, so no case sends events
        // to a window that was not exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // A lab is selected, so the test actions are accepted.
        bloc.add(LabSelected{Lab{3, u"Central Lab"_s}});
        // The key is the method's name with its arguments, here lab id 3. The reply leaves test
        // 501 as the whole menu, which the remove case relies on when it expects an empty one.
        ASSERT_TRUE(repo->answer<QList<LabTest>>(u"getLabTests 3"_s, QList<LabTest>{LabTest{501, u"CBC"_s, {}}}));
    }
    void TearDown() override { Motion::setEnabled(true); }

    // Gives null both when no modal is open and when the current one holds another type, so
    // open<X>() also serves as the check that X is still in front.
    template <typename Dialog>
    Dialog* open() const
    {
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        return modal ? qobject_cast<Dialog*>(modal->content()) : nullptr;
    }
    // Adds to what the field already holds; call clear() first to start over.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        // Key by key with its text, as a keyboard (or a paste through the
        // filter) gives it; keyClicks takes Latin letters only.
        for (const QChar ch : text) {
            // The line edit inserts the event's text, so the key code does not matter. One UTF-16
            // unit goes out per press, enough for the letters and digits used here.
            QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Needs an open modal. The point near the modal's top left corner is meant to hit the barrier
    // and not the dialog.
    void clickBarrier() const { QTest::mouseClick(ResponsiveModal::current(&window), Qt::LeftButton, {}, QPoint(4, 4)); }

    // The order of these members matters: the bloc is built from repo, and the reference from
    // ownedBloc. Destruction runs backwards, so the window and the dialogs inside it go before the
    // bloc they use.
    std::shared_ptr<test::HandRepository> repo = std::make_shared<test::HandRepository>();
    std::unique_ptr<LabReferralBloc> ownedBloc = test::labBloc(repo, std::make_shared<test::RecordingAnalytics>());
    LabReferralBloc& bloc = *ownedBloc;
    QWidget window;
};

// Takes one dialog through a refused, a failed and an accepted submit. The national number loses
// its leading 0 and gains +964, and its Arabic digits become Latin ones: ٠٧٧٠١٢٣٤٥٦٧ is sent as
// +9647701234567.
TEST_F(LabDialogsTest, AddALabSpeaksAfterTheFirstSubmitAndSendsTheInternationalNumber)
{
    auto shown = showCreateLabDialog(&window, bloc);
    auto* d = open<CreateLabDialog>();
    ASSERT_TRUE(d);
    type(d->nameField()->input(), u"  "_s);
    EXPECT_FALSE(d->nameField()->error()) << "no message while typing before the first submit";
    // The name field holds two blanks here, which count as no name; the refused submit must not
    // reach the repository.
    click(d->actions()->confirmButton());
    EXPECT_EQ(d->nameField()->error(), u"Enter a lab name"_s);
    EXPECT_EQ(d->phoneField()->error(), u"Enter a phone number"_s);
    EXPECT_TRUE(repo->log.filter(u"createLab"_s).isEmpty());

    // Typed after the two blanks, so the field has blanks on both sides; the request key below
    // shows that the name is trimmed before it is sent.
    type(d->nameField()->input(), u"Al-Noor Lab  "_s);
    EXPECT_FALSE(d->nameField()->error()) << "live after the first submit";
    type(d->phoneField()->input(), u"0770"_s);
    EXPECT_EQ(d->phoneField()->error(), u"Must be 11 digits starting with 07"_s);
    d->phoneField()->input()->clear();
    type(d->phoneField()->input(), u"٠٧٧٠١٢٣٤٥٦٧"_s);
    EXPECT_FALSE(d->phoneField()->error());
    click(d->actions()->confirmButton());
    ASSERT_TRUE(repo->isOpen(u"createLab Al-Noor Lab +9647701234567"_s)) << repo->log.join(u'\n').toStdString();

    // Busy: inputs and buttons off, the barrier inert.
    EXPECT_FALSE(d->nameField()->input()->isEnabled());
    EXPECT_FALSE(d->phoneField()->input()->isEnabled());
    EXPECT_TRUE(d->actions()->confirmButton()->isBusy());
    EXPECT_FALSE(d->actions()->cancelButton()->isEnabled());
    clickBarrier();
    settle();
    EXPECT_TRUE(open<CreateLabDialog>()) << "a barrier tap never closes it";

    ASSERT_TRUE(repo->answer<Lab>(u"createLab Al-Noor Lab +9647701234567"_s, fail(Failure{FailureKind::Validation, u"VALIDATION_ERROR"_s})));
    EXPECT_TRUE(d->errorBox()->isVisibleTo(d));
    EXPECT_TRUE(d->nameField()->input()->isEnabled());
    // The failed submit left the text in the fields, so this one opens a request with the same key
    // as the first.
    click(d->actions()->confirmButton());
    EXPECT_FALSE(d->errorBox()->isVisibleTo(d)) << "the next submit clears the failure";
    ASSERT_TRUE(repo->answer<Lab>(u"createLab Al-Noor Lab +9647701234567"_s, Lab{9, u"Al-Noor Lab"_s}));
    settle();
    // Checked before awaiting, so a dialog that has not answered is reported here.
    ASSERT_TRUE(shown.isReady());
    EXPECT_EQ(test::await(std::move(shown)), true);
}

TEST_F(LabDialogsTest, ThePhoneFieldKeepsEveryDigitTypedOrPastedUpToTheCountrysCount)
{
    const PhoneCountry* germany = findPhoneCountry(u"DE"_s);
    ASSERT_TRUE(germany);
    // A row gives the starting country, how the text arrives, the text, what the field keeps and
    // the country afterwards. Typed blanks stay as no-break spaces, while pasted separators go.
    // Iraq keeps 11 digits, so 13 typed ones lose the last two; Germany keeps 15 of the 16 pasted.
    // A pasted +964 turns into the leading 0, and a pasted +49 switches the country to DE.
    const struct {
        const PhoneCountry* country;
        bool pasted;
        const char* typed;
        const char* kept;
        const char* countryAfter;
    } cases[] = {
        {&kDefaultPhoneCountry(), false, "07a7-0+1", "07701", "IQ"},
        {&kDefaultPhoneCountry(), false, "0770 123 4567", "0770\u00A0123\u00A04567", "IQ"},
        {&kDefaultPhoneCountry(), false, "٠٧٧٠ ١٢٣ ٤٥٦٧", "٠٧٧٠\u00A0١٢٣\u00A0٤٥٦٧", "IQ"},
        {&kDefaultPhoneCountry(), false, "٠٧٧٠۱۲۳٤٥٦٧٨٩", "٠٧٧٠۱۲۳٤٥٦٧", "IQ"},
        {&kDefaultPhoneCountry(), true, "0770-123-4567", "07701234567", "IQ"},
        {&kDefaultPhoneCountry(), true, "+9647701234567", "07701234567", "IQ"},
        {&kDefaultPhoneCountry(), true, "٠٧٧٠-١٢٣-٤٥٦٧", "٠٧٧٠١٢٣٤٥٦٧", "IQ"},
        {&kDefaultPhoneCountry(), true, "+49 151 2345 6789", "15123456789", "DE"},
        {germany, true, "0151-2345-6789-0012", "015123456789001", "DE"},
    };
    for (const auto& c : cases) {
        auto shown = showCreateLabDialog(&window, bloc);
        auto* d = open<CreateLabDialog>();
        ASSERT_TRUE(d);
        // Set before the text goes in, because the country decides how many digits are kept.
        d->setCountry(*c.country);
        if (c.pasted) {
            QApplication::clipboard()->setText(QString::fromUtf8(c.typed));
            d->phoneField()->input()->paste();
        } else {
            type(d->phoneField()->input(), QString::fromUtf8(c.typed));
        }
        EXPECT_EQ(d->phoneField()->text(), QString::fromUtf8(c.kept)) << c.typed;
        EXPECT_EQ(d->country().regionCode, QString::fromUtf8(c.countryAfter)) << c.typed;
        // The chip is checked beside the dialog since a paste can change the country without a
        // touch on the chip.
        EXPECT_EQ(d->dialChip()->country().regionCode, QString::fromUtf8(c.countryAfter)) << c.typed;
        click(d->actions()->cancelButton());
        settle();
        EXPECT_EQ(test::await(std::move(shown)), std::nullopt) << "Cancel answers nothing";
    }
}

TEST_F(LabDialogsTest, AddATestFollowsOnlyItsOwnOperation)
{
    auto shown = showCreateTestDialog(&window, bloc);
    auto* d = open<CreateTestDialog>();
    ASSERT_TRUE(d);
    click(d->actions()->confirmButton());
    EXPECT_EQ(d->nameField()->error(), u"Enter a test name"_s);
    // A missing code is no error: the code is optional, the name is not.
    EXPECT_FALSE(d->codeField()->error());

    // Another action fails meanwhile: the dialog stays as it was.
    bloc.add(LabReferralRevokeRequested{7});
    ASSERT_TRUE(repo->answer<void>(u"revoke 7"_s, fail(Failure::network())));
    EXPECT_FALSE(d->errorBox()->isVisibleTo(d));
    EXPECT_TRUE(open<CreateTestDialog>());

    type(d->nameField()->input(), u" Zinc "_s);
    click(d->actions()->confirmButton());
    // The two blanks in the key enclose the empty code, and the name has lost the blanks typed
    // around it.
    ASSERT_TRUE(repo->isOpen(u"createTest  Zinc"_s)) << repo->log.join(u'\n').toStdString();
    ASSERT_TRUE(repo->answer<LabTest>(u"createTest  Zinc"_s, LabTest{504, u"Zinc"_s, {}}));
    // The dialog finishes once the attach is answered; the menu reload that follows is left
    // waiting and does not hold it back.
    ASSERT_TRUE(repo->answer<void>(u"attachTest 3 504"_s, {}));
    settle();
    EXPECT_EQ(test::await(std::move(shown)), true);
}

TEST_F(LabDialogsTest, WhileACardsCancelRunsEachDialogIsBusyAndThenOffersItsActionAgain)
{
    auto added = showCreateLabDialog(&window, bloc);
    auto* lab = open<CreateLabDialog>();
    ASSERT_TRUE(lab);
    // The revoke runs in the same bloc as the dialog's own action, and the bloc drops a second
    // action while one runs. That is why the dialog locks itself for work it did not start.
    bloc.add(LabReferralRevokeRequested{7});
    ASSERT_TRUE(repo->isOpen(u"revoke 7"_s));
    EXPECT_FALSE(lab->actions()->confirmButton()->isEnabled()) << "\"Add lab\" would be dropped";
    EXPECT_FALSE(lab->nameField()->input()->isEnabled());
    ASSERT_TRUE(repo->answer<void>(u"revoke 7"_s, {}));
    EXPECT_FALSE(lab->actions()->confirmButton()->isEnabled()) << "the cancel reads the referral again";
    // The cancel counts as done even though this read fails, so the dialog sees a success that
    // belongs to another operation.
    ASSERT_TRUE(repo->answer<LabReferral>(u"getReferral 7"_s, fail(Failure::network())));
    EXPECT_TRUE(lab->actions()->confirmButton()->isEnabled());
    EXPECT_FALSE(lab->errorBox()->isVisibleTo(lab));
    EXPECT_TRUE(open<CreateLabDialog>()) << "another action's success closes nothing";
    click(lab->actions()->cancelButton());
    EXPECT_EQ(test::await(std::move(added)), std::nullopt);
    // Clears the closed dialog away before the next one is shown in the same window.
    settle();

    auto removed = showRemoveTestDialog(&window, bloc, LabTest{501, u"CBC"_s, {}});
    auto* d = open<RemoveTestDialog>();
    ASSERT_TRUE(d);
    bloc.add(LabReferralRevokeRequested{8});
    ASSERT_TRUE(repo->isOpen(u"revoke 8"_s));
    EXPECT_TRUE(d->removeButton()->isBusy());
    ASSERT_TRUE(repo->answer<void>(u"revoke 8"_s, fail(Failure::network())));
    EXPECT_FALSE(d->removeButton()->isBusy());
    EXPECT_FALSE(d->errorBox()->isVisibleTo(d)) << "the card's failure is the card's";
    click(d->removeButton());
    ASSERT_TRUE(repo->answer<void>(u"detachTest 3 501"_s, {}));
    settle();
    EXPECT_EQ(test::await(std::move(removed)), true);
}

TEST_F(LabDialogsTest, RemoveATestShowsItsFailureCentredUntilTheNextConfirm)
{
    auto shown = showRemoveTestDialog(&window, bloc, LabTest{501, u"CBC"_s, {}});
    auto* d = open<RemoveTestDialog>();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->question()->text(), u"Remove CBC from this lab's menu? You can add it back later."_s);
    click(d->removeButton());
    EXPECT_TRUE(d->removeButton()->isBusy());
    EXPECT_FALSE(d->cancelButton()->isEnabled());
    ASSERT_TRUE(repo->answer<void>(u"detachTest 3 501"_s, fail(Failure{FailureKind::Server, u"unexpected"_s})));
    EXPECT_TRUE(d->errorBox()->isVisibleTo(d));
    // Masked instead of compared, since the alignment can hold a vertical flag as well.
    EXPECT_TRUE(d->errorBox()->alignment() & Qt::AlignHCenter);
    click(d->removeButton());
    // Checked before the second reply: confirming hides the old failure, not the success that
    // follows.
    EXPECT_FALSE(d->errorBox()->isVisibleTo(d));
    ASSERT_TRUE(repo->answer<void>(u"detachTest 3 501"_s, {}));
    settle();
    EXPECT_EQ(test::await(std::move(shown)), true);
    EXPECT_TRUE(bloc.state().menuTests.isEmpty());
}

// A typed lab or test is asked about before Escape drops it (a click
// outside never closes these dialogs).
TEST_F(LabDialogsTest, TypedLabsAndTestsAskBeforeEscapeDropsThem)
{
    for (const bool lab : {true, false}) {
        SCOPED_TRACE(lab ? "add a lab" : "create a test");
        // The outer optional is a slot for the task, refilled whenever the place is opened; the
        // inner one is the dialog's own answer.
        std::optional<QCoro::Task<std::optional<bool>>> shown;
        test::LeavePlace place;
        place.open = [&](const QLocale& locale) {
            // Set before the dialog is shown, so that it is built under the locale being tried.
            window.setLocale(locale);
            shown.emplace(lab ? showCreateLabDialog(&window, bloc) : showCreateTestDialog(&window, bloc));
        };
        place.window = [&]() -> QWidget* { return &window; };
        place.type = [&] {
            type(lab ? window.findChild<CreateLabDialog*>()->nameField()->input()
                     : window.findChild<CreateTestDialog*>()->nameField()->input(), u"Ferritin"_s);
        };
        // Found in the window: the question is the current modal while it asks.
        place.isOpen = [&] {
            return lab ? window.findChild<CreateLabDialog*>() != nullptr : window.findChild<CreateTestDialog*>() != nullptr;
        };
        place.ways = {{"escape", [&] { QTest::keyClick(ResponsiveModal::current(&window), Qt::Key_Escape); }}};
        place.cleanUp = [&] {
            // The modal is dismissed while its task still exists; the slot is emptied afterwards.
            test::dismissCurrentModal(&window);
            shown.reset();
        };
        test::expectLeaveTable(place);
    }
}

} // namespace
} // namespace orv
