// The add-doctor and letter dialogs over the real state holder, with the
// repositories answered by hand.
#include "features/referrals/presentation/widgets/add_contact_dialog.h"
#include "features/referrals/presentation/widgets/referral_letter_dialog.h"

#include "features/contacts/domain/usecases/contact_use_cases.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/referrals/domain/usecases/referral_use_cases.h"
#include "features/referrals/presentation/state/referral_bloc.h"

#include "core/phone/country_dial_chip.h"
#include "core/phone/phone_country.h"
#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"
#include "referral_fakes.h"
#include "referral_view_fixture.h"
#include "support/discard_question.h"
#include "support/recording_analytics.h"
#include "support/leave_table.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace Qt::StringLiterals;

using test::settle;

// Runs the real dialogs and the real ReferralBloc over held repositories: a call is logged and
// then waits until the test completes it with a value or a failure. That lets a test stop in the
// middle of a request and look at the dialog there.
class ReferralDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A static setting that outlives this fixture, so TearDown has to turn it on again for the
        // tests that follow.
        Motion::setEnabled(false);
        window.resize(1000, 760);
        window.show();
        // Clicks and focus need a window that is really on screen, so a window that is not exposed
        // stops the test here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override
    {
        // Modals can be stacked, such as a question over the letter dialog, so the top one is
        // finished and settled until none is left. This happens while bloc and window still exist,
        // which the dialogs use.
        while (ResponsiveModal* modal = ResponsiveModal::current(&window)) {
            modal->finish();
            settle();
        }
        Motion::setEnabled(true);
    }

    template <typename Dialog>
    Dialog* open() const
    {
        // Looks at the topmost modal only. The result is null when no modal is open, and also when
        // another one, such as a question, covers the dialog; tests that expect a question search
        // the window instead.
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        return modal ? qobject_cast<Dialog*>(modal->content()) : nullptr;
    }
    static void type(QWidget* field, const QString& text)
    {
        field->setFocus();
        // Sends the text one character at a time, as a keyboard would, so the field's filters and
        // live checks run after each one. The key code stays unknown and only the text counts,
        // which lets Arabic digits be typed as well.
        for (const QChar ch : text) {
            QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // The point 4,4 is in the corner of the modal itself, clear of the dialog's content, so it
    // counts as a click outside.
    void clickBarrier() const { QTest::mouseClick(ResponsiveModal::current(&window), Qt::LeftButton, {}, QPoint(4, 4)); }
    void escape() const { QTest::keyClick(ResponsiveModal::current(&window), Qt::Key_Escape); }

    // Holds one entry per creation request from the moment it is sent, before it is answered, so
    // an empty list means that nothing left the dialog.
    QStringList created() const { return contacts->created.log; }

    // Declared before bloc because its use cases are built on these objects. Tests keep using them
    // to answer calls: patients->profile, contacts->list, contacts->created and referrals->letter
    // each hold their own kind of request.
    std::shared_ptr<test::HeldPatients> patients = std::make_shared<test::HeldPatients>();
    std::shared_ptr<test::HeldContacts> contacts = std::make_shared<test::HeldContacts>();
    std::shared_ptr<test::HeldReferrals> referrals = std::make_shared<test::HeldReferrals>();
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    // One held object stands behind several use cases, for example contacts behind both the list
    // and the creation, so what the holder asks for ends up where the tests can see and answer it.
    ReferralBloc bloc{std::make_shared<GetPatientProfileUseCase>(patients),
                      std::make_shared<GetContactsUseCase>(contacts),
                      std::make_shared<CreateContactUseCase>(contacts),
                      std::make_shared<CreateReferralUseCase>(referrals),
                      ListedDoctorReferrals{std::make_shared<GetReferralUseCase>(referrals),
                                            std::make_shared<RevokeReferralUseCase>(referrals),
                                            std::make_shared<GetReferralAttachmentUrlUseCase>(referrals)},
                      preferences,
                      std::make_shared<GetVisitAttachmentUrlUseCase>(patients),
                      std::make_shared<GenerateReferralLetterDraftUseCase>(referrals),
                      std::make_shared<test::RecordingAnalytics>(),
                      SecureRandom::instance()};
    // Declared last and so destroyed first: the widgets in it go before the bloc they listen to.
    QWidget window;
};

// ---- Add doctor

TEST_F(ReferralDialogsTest, AddDoctorChecksFromTheFirstAddOnAndSendsTheInternationalNumber)
{
    struct Case {
        QString name;
        QString phone;
        std::optional<QString> nameError;
        std::optional<QString> phoneError;
    };
    // Name and phone are judged separately, so a row may have one error or both. Blanks count as
    // empty and give the "Enter" text, while a number that is there but too short gives the length
    // rule instead.
    const Case cases[] = {
        {QString(), QString(), u"Enter the doctor's name."_s, u"Enter a phone number."_s},
        {u"   "_s, u"   "_s, u"Enter the doctor's name."_s, u"Enter a phone number."_s},
        {u"Dr. Ali"_s, u"0770123456"_s, std::nullopt, u"Must be 11 digits starting with 07"_s},
        // Spaces are no digits: ten digits written in groups are still too few.
        {u"Dr. Ali"_s, u"0770 123 456"_s, std::nullopt, u"Must be 11 digits starting with 07"_s},
        {QString(), u"07701234567"_s, u"Enter the doctor's name."_s, std::nullopt},
    };
    // Each row opens a new dialog, because the checks stay live once Add has been pressed and
    // would spoil the quiet typing expected of the next row.
    for (const Case& c : cases) {
        auto shown = showAddContactDialog(&window, bloc);
        auto* d = open<AddContactDialog>();
        ASSERT_TRUE(d);
        type(d->nameField()->input(), c.name);
        type(d->phoneField()->input(), c.phone);
        EXPECT_FALSE(d->nameField()->error()) << "nothing while typing before the first Add";
        EXPECT_FALSE(d->phoneField()->error());
        click(d->addButton());
        EXPECT_EQ(d->nameField()->error(), c.nameError) << c.name.toStdString();
        EXPECT_EQ(d->phoneField()->error(), c.phoneError) << c.phone.toStdString();
        EXPECT_TRUE(created().isEmpty());
        // Cancel closes at once, even in the rows with a typed name and number; Escape, by
        // contrast, asks first when something was typed.
        click(d->cancelButton());
        settle();
        EXPECT_TRUE(shown.isReady());
    }

    auto shown = showAddContactDialog(&window, bloc);
    auto* d = open<AddContactDialog>();
    // Pressing Add on the empty dialog is what turns the live checks on, so the name error must
    // vanish with the typing that follows, without a second press.
    click(d->addButton());
    type(d->nameField()->input(), u"  Dr. Huda  "_s);
    EXPECT_FALSE(d->nameField()->error()) << "live after the first Add";
    // Letters never reach the field; at most 11 characters for Iraq.
    type(d->phoneField()->input(), u"٠٧٧٠abc١٢٣٤٥٦٧٨٩٩٩"_s);
    // Fifteen digits were typed around the letters and the first eleven stay. The field keeps them
    // in the script they were typed in; they become Latin only in what is sent.
    EXPECT_EQ(d->phoneField()->text(), u"٠٧٧٠١٢٣٤٥٦٧"_s);
    EXPECT_FALSE(d->phoneField()->error());
    type(d->specialtyField()->input(), u"   "_s);
    click(d->addButton());
    // The name is trimmed and the number made international: 07701234567 loses its leading 0 and
    // gets +964, giving +9647701234567. The specialty of blanks is sent as empty.
    EXPECT_EQ(created(), QStringList{u"add|Dr. Huda|+9647701234567||"_s});
    EXPECT_TRUE(d->submitting());
}

TEST_F(ReferralDialogsTest, AddDoctorChangingTheCountryRechecksAndAllowsFifteen)
{
    auto shown = showAddContactDialog(&window, bloc);
    auto* d = open<AddContactDialog>();
    type(d->nameField()->input(), u"Dr. Omar"_s);
    // Ten digits that do not start with 07, so the number fails under Iraq, the country a new
    // dialog starts with, but is complete for the US.
    type(d->phoneField()->input(), u"2015550123"_s);
    click(d->addButton());
    EXPECT_EQ(d->phoneField()->error(), u"Must be 11 digits starting with 07"_s);
    const PhoneCountry* uae = findPhoneCountry(u"US"_s);
    ASSERT_TRUE(uae);
    // No key is pressed after the change, so the error can clear only if setting the country runs
    // the check itself.
    d->setCountry(*uae);
    EXPECT_FALSE(d->phoneField()->error()) << "re-checked against the new country at once";
    click(d->addButton());
    // There is no leading 0 to drop here, so +1 is simply put in front of the ten digits.
    EXPECT_EQ(created(), QStringList{u"add|Dr. Omar|+12015550123||"_s});
}

TEST_F(ReferralDialogsTest, AddDoctorTakesAPastedNumberWholeInEitherForm)
{
    // A paste is cleaned before the length limit applies: "0770-123-4567" has 13 characters, and
    // cutting it at 11 first would lose digits. A +964 prefix is turned back into the leading 0,
    // and a +1 prefix switches the country and leaves the ten digits after it.
    const struct {
        const char* pasted;
        const char* kept;
        const char* country;
    } cases[] = {
        {"0770-123-4567", "07701234567", "IQ"},
        {"(+964) 770 123 4567", "07701234567", "IQ"},
        {"+1 (201) 555-0123", "2015550123", "US"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pasted);
        auto shown = showAddContactDialog(&window, bloc);
        auto* d = open<AddContactDialog>();
        d->phoneField()->input()->setFocus();
        QApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        // Uses the field's own paste, which delivers the text in one piece, unlike type(), where a
        // prefix could only be recognised bit by bit.
        d->phoneField()->input()->paste();
        EXPECT_EQ(d->phoneField()->text(), QString::fromUtf8(c.kept));
        EXPECT_EQ(d->country().regionCode, QString::fromUtf8(c.country));
        // The chip keeps a country of its own, so it is compared as well; otherwise it could show
        // one code while another was sent.
        EXPECT_EQ(d->dialChip()->country().regionCode, QString::fromUtf8(c.country));
        ResponsiveModal::current(&window)->dismiss();
        settle();
    }
}

TEST_F(ReferralDialogsTest, AddDoctorIsLockedWhileItRunsThenClosesOrComesBack)
{
    // The start asks for the profile and the contact list. Both are answered right away, so the
    // holder is loaded and idle before the dialog opens.
    bloc.add(ReferralStarted{5, 41, u"male"_s});
    patients->profile.complete(PatientFullProfile{});
    contacts->list.complete(QList<Contact>{});

    auto shown = showAddContactDialog(&window, bloc);
    auto* d = open<AddContactDialog>();
    type(d->nameField()->input(), u"Dr. Huda"_s);
    type(d->phoneField()->input(), u"07701234567"_s);
    click(d->addButton());
    // The creation is now held, so the clicks and keys up to its completion happen while the
    // request is running.
    ASSERT_EQ(contacts->created.waiting(), 1u);
    EXPECT_TRUE(d->addButton()->isBusy());
    EXPECT_FALSE(d->cancelButton()->isEnabled());
    clickBarrier();
    escape();
    click(d->cancelButton());
    settle();
    // Comparing with the same pointer rules out a dialog that was closed and opened again, and
    // also a question lying on top of it.
    ASSERT_EQ(open<AddContactDialog>(), d) << "barrier, Escape and Cancel do nothing while it runs";
    click(d->addButton());
    EXPECT_EQ(created().size(), 1) << "a second press sends nothing";

    // A failure unlocks the dialog but does not close it, so the user can correct the entry and
    // try again.
    contacts->created.complete(fail(Failure{FailureKind::Validation, u"CONTACT_DUPLICATE"_s}));
    EXPECT_FALSE(d->submitting());
    EXPECT_FALSE(d->addButton()->isBusy());
    EXPECT_EQ(d->nameField()->text(), u"Dr. Huda"_s) << "the fields keep their content";
    escape();
    settle();
    // Searched for in the window, because the question is a modal of its own above the dialog and
    // open() would not find the dialog beneath it.
    auto* question = window.findChild<DestructiveConfirm*>();
    ASSERT_TRUE(question) << "idle again: Escape asks about the doctor never added";
    test::answerDiscardQuestion(&window, question, u"confirm"_s);
    settle();
    ASSERT_EQ(open<AddContactDialog>(), nullptr) << "and closes it on Discard";
    ASSERT_TRUE(shown.isReady());

    // The second round uses the same holder, so it also shows that the failure before it does not
    // stop a new creation.
    auto again = showAddContactDialog(&window, bloc);
    d = open<AddContactDialog>();
    type(d->nameField()->input(), u"Dr. Huda"_s);
    type(d->phoneField()->input(), u"07701234568"_s);
    click(d->addButton());
    // Success closes the dialog without the discard question, although the fields are still
    // filled, and the holder selects the doctor just created.
    contacts->created.complete(Contact{.id = 90, .phone = u"+9647701234568"_s, .name = u"Dr. Huda"_s});
    settle();
    EXPECT_TRUE(again.isReady()) << "closed on the creation's success";
    EXPECT_EQ(bloc.state().selectedContact->id, 90);
}

TEST_F(ReferralDialogsTest, AddDoctorSendsNothingWhileTheHolderRunsAnotherAction)
{
    // The draft request stays unanswered, which keeps the holder busy with something other than
    // adding a doctor.
    bloc.add(ReferralLetterDraftRequested{5, 50, u"Chest pain"_s});
    ASSERT_EQ(referrals->letter.waiting(), 1u);
    auto shown = showAddContactDialog(&window, bloc);
    auto* d = open<AddContactDialog>();
    type(d->nameField()->input(), u"Dr. Huda"_s);
    type(d->phoneField()->input(), u"07701234567"_s);
    EXPECT_FALSE(d->addButton()->isEnabled());
    // Called directly to get past the disabled button: submit() has to refuse by itself, and must
    // not mark the dialog as submitting when no creation was started.
    d->submit();
    EXPECT_TRUE(created().isEmpty());
    EXPECT_FALSE(d->submitting()) << "never waiting for an outcome that cannot come";
    referrals->letter.complete(u"Dear colleague"_s);
    // Nothing is typed in between, so the button must follow the holder's state and not just
    // changes in the fields.
    EXPECT_TRUE(d->addButton()->isEnabled());
    click(d->addButton());
    EXPECT_EQ(created().size(), 1);
}

// ---- Draft with AI

class LetterDialogTest : public ReferralDialogsTest {
protected:
    // The task goes into the caller's variable because it has to outlive this call: it becomes
    // ready when the dialog closes and carries the accepted letter, or nothing. hasLetter tells
    // the dialog that accepting would replace a letter.
    ReferralAiLetterDialog* openLetter(bool hasLetter, QCoro::Task<std::optional<QString>>& result)
    {
        result = showReferralAiLetterDialog(&window, bloc, hasLetter, 5, 50);
        return open<ReferralAiLetterDialog>();
    }
    // Leaves the dialog loading with one letter request held; the caller then completes
    // referrals->letter to move it on. The reason must not be blank, or the button is disabled and
    // nothing is sent.
    void askFor(ReferralAiLetterDialog* d, const QString& reason)
    {
        d->reasonInput()->setPlainText(reason);
        click(d->primaryButton());
    }
};

TEST_F(LetterDialogTest, PhasesFromReasonToReviewAndBackWithTheSameDraft)
{
    // openLetter assigns into a task that already exists, so the variable starts as one that
    // finishes at once with nothing.
    QCoro::Task<std::optional<QString>> result = [] () -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
    ReferralAiLetterDialog* d = openLetter(false, result);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->phaseKey(), u"reason"_s);
    // With no earlier draft there is nothing to go back to, so Cancel is hidden; it appears once
    // Regenerate is pressed on a draft.
    EXPECT_FALSE(d->cancelButton()->isVisible());
    EXPECT_EQ(d->primaryButton()->label(), u"Generate"_s);
    d->reasonInput()->setPlainText(u"   \n "_s);
    EXPECT_FALSE(d->primaryButton()->isEnabled()) << "a blank reason cannot be sent";
    // Called past the disabled button, to show that generate() checks for a blank reason itself.
    d->generate();
    EXPECT_TRUE(referrals->letter.log.isEmpty());

    askFor(d, u"  Suspected CKD"_s);
    // The three spaces in the log are one separator and the two that were typed, so the dialog has
    // not trimmed the reason.
    EXPECT_EQ(referrals->letter.log, QStringList{u"draft 5   Suspected CKD 50"_s}) << "sent as typed; the data layer trims";
    EXPECT_EQ(d->phaseKey(), u"loading"_s);
    referrals->letter.complete(u"Dear colleague,\nPlease assess."_s);
    EXPECT_EQ(d->phaseKey(), u"review"_s);
    EXPECT_EQ(d->reviewText()->text(), u"Dear colleague,\nPlease assess."_s);
    // The sizes are final only after the pending layout work has run, so the scroll area is
    // measured after this.
    settle();
    EXPECT_EQ(d->reviewScroll()->verticalScrollBar()->maximum(), 0) << "a short draft shows whole";
    // The text wraps, so the height it needs depends on the width; it is asked for at the width of
    // the viewport that shows it.
    EXPECT_GE(d->reviewScroll()->height(), d->reviewText()->heightForWidth(d->reviewScroll()->viewport()->width()));

    // Regenerate sends nothing by itself. It only returns to the reason, and a new request starts
    // with the primary button.
    click(d->regenerateButton());
    EXPECT_EQ(d->phaseKey(), u"reason"_s);
    EXPECT_TRUE(d->cancelButton()->isVisible());
    EXPECT_EQ(d->reasonInput()->toPlainText(), u"  Suspected CKD"_s) << "the reason is kept";
    click(d->cancelButton());
    EXPECT_EQ(d->phaseKey(), u"review"_s);
    EXPECT_EQ(referrals->letter.log.size(), 1) << "the same draft again without a request";

    // Regenerate, then a failure: the banner and Cancel back to the first draft.
    click(d->regenerateButton());
    askFor(d, u"Other reason"_s);
    // A failed second request must not cost the user the first draft, so the dialog keeps it while
    // it shows the banner, and Cancel brings it back.
    referrals->letter.complete(fail(Failure{FailureKind::Server, u"LETTER_GENERATION_FAILED"_s}));
    EXPECT_EQ(d->phaseKey(), u"reason"_s);
    EXPECT_EQ(d->bannerText(), u"The AI couldn't write the letter. Try again."_s);
    EXPECT_EQ(d->primaryButton()->label(), u"Try again"_s);
    EXPECT_TRUE(d->cancelButton()->isVisible());
    click(d->cancelButton());
    EXPECT_EQ(d->phaseKey(), u"review"_s);
    EXPECT_EQ(d->reviewText()->text(), u"Dear colleague,\nPlease assess."_s);
    EXPECT_EQ(d->bannerText(), std::nullopt) << "no banner in the review";

    // Opened with hasLetter false, so accepting closes straight away, with no question about
    // replacing.
    click(d->acceptButton());
    settle();
    ASSERT_TRUE(result.isReady());
    EXPECT_EQ(test::await(std::move(result)), u"Dear colleague,\nPlease assess."_s);
}

TEST_F(LetterDialogTest, FailureMessagesAndNoBannerAfterReopening)
{
    struct Case {
        Failure failure;
        QString message;
    };
    // An empty message marks the row whose text is not fixed here: for a network failure the test
    // checks only that a banner is there and that it is not the AI text.
    const Case cases[] = {
        {Failure{FailureKind::Server, u"LETTER_GENERATION_FAILED"_s}, u"The AI couldn't write the letter. Try again."_s},
        {Failure::network(), QString()},
    };
    for (const Case& c : cases) {
        QCoro::Task<std::optional<QString>> result = [] () -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
        ReferralAiLetterDialog* d = openLetter(false, result);
        askFor(d, u"Reason"_s);
        referrals->letter.complete(fail(c.failure));
        // Asserted because the lines below read through the optional, which would be undefined
        // without a banner.
        ASSERT_TRUE(d->bannerText());
        if (!c.message.isEmpty())
            EXPECT_EQ(*d->bannerText(), c.message);
        else
            EXPECT_NE(*d->bannerText(), u"The AI couldn't write the letter. Try again."_s) << "the resolver's message";
        // The typed reason is asked about before the cross drops it.
        click(d->closeButton());
        settle();
        auto* question = window.findChild<DestructiveConfirm*>();
        ASSERT_NE(question, nullptr);
        test::answerDiscardQuestion(&window, question, u"confirm"_s);
        settle();
        ASSERT_TRUE(result.isReady());
        // Leaving by the cross gives nothing, which lets the caller tell it from an accepted
        // letter.
        EXPECT_EQ(test::await(std::move(result)), std::nullopt);

        // The holder is the same one that has just failed, so without a reset on opening its old
        // failure would show up as a banner in a new dialog.
        d = openLetter(false, result);
        EXPECT_EQ(d->bannerText(), std::nullopt) << "the reset on opening cleared the failure";
        EXPECT_EQ(d->primaryButton()->label(), u"Generate"_s);
        click(d->closeButton());
        settle();
    }
}

TEST_F(LetterDialogTest, TheSameLetterTwiceLeavesTheReviewAsItIs)
{
    QCoro::Task<std::optional<QString>> result = [] () -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
    ReferralAiLetterDialog* d = openLetter(false, result);
    QStringList long_;
    // Eighty lines need far more than the 260 allowed, so the review has to scroll and has a
    // position that can be lost.
    for (int i = 0; i < 80; ++i)
        long_ << u"Line %1 of a long letter."_s.arg(i);
    askFor(d, u"Reason"_s);
    referrals->letter.complete(long_.join(u'\n'));
    settle();
    QScrollBar* bar = d->reviewScroll()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the review scrolls inside at most 260 high";
    EXPECT_LE(d->reviewScroll()->height(), 260);
    // The middle is chosen because a review that was built again would start from the top, and the
    // check at the end would notice. The value is read back after setting it, as the bar decides
    // what it settles on.
    bar->setValue(bar->maximum() / 2);
    const int at = bar->value();
    // The holder delivers the same draft again (another dialog's request).
    bloc.add(ReferralLetterDraftRequested{5, 50, u"Reason"_s});
    // The text is identical to the first draft, so the dialog has nothing new to show and should
    // keep the reader's place.
    referrals->letter.complete(long_.join(u'\n'));
    settle();
    EXPECT_EQ(d->phaseKey(), u"review"_s);
    EXPECT_EQ(bar->value(), at) << "the review was not built again";
}

TEST_F(LetterDialogTest, AcceptingOverTheComposersLetterAsksFirst)
{
    struct Case {
        std::optional<QString> button; // none: the confirmation is dismissed
        bool closes;
    };
    // The three possible answers to the question: keeping the letter and dismissing the question
    // both leave the draft under review, and only Replace closes the dialog with "Drafted".
    for (const Case& c : {Case{u"KeepMine"_s, false}, Case{std::nullopt, false}, Case{u"Replace"_s, true}}) {
        QCoro::Task<std::optional<QString>> result = [] () -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
        ReferralAiLetterDialog* d = openLetter(true, result);
        askFor(d, u"Reason"_s);
        referrals->letter.complete(u"Drafted"_s);
        click(d->acceptButton());
        settle();
        ResponsiveModal* confirm = ResponsiveModal::current(&window);
        ASSERT_TRUE(confirm);
        // The top modal must be something other than the letter dialog; otherwise the draft dialog
        // itself would be mistaken for the question.
        ASSERT_NE(confirm->content(), d);
        if (c.button) {
            // Found by object name and not by label, so the lookup does not depend on the wording
            // or language of the button.
            auto* button = confirm->content()->findChild<Qv2RowButton*>(*c.button);
            ASSERT_TRUE(button);
            click(button);
        } else {
            // Goes to the topmost modal, which is the question here, so the letter dialog under it
            // stays open.
            escape();
        }
        settle();
        EXPECT_EQ(result.isReady(), c.closes) << c.button.value_or(u"dismissed"_s).toStdString();
        if (c.closes) {
            EXPECT_EQ(test::await(std::move(result)), u"Drafted"_s);
        } else {
            // The same dialog is on top again and still in review, so declining costs neither the
            // draft nor a new request.
            EXPECT_EQ(open<ReferralAiLetterDialog>(), d);
            EXPECT_EQ(d->phaseKey(), u"review"_s);
            click(d->closeButton());
            settle();
        }
    }
}

// A typed reason for the letter is asked about before the cross, Escape or
// a click outside drops it.
TEST_F(LetterDialogTest, ATypedReasonAsksBeforeAnyWayOut)
{
    QCoro::Task<std::optional<QString>> result = [] () -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
    // A set of callbacks that the shared table of leaving checks drives: how to open the place,
    // type into it, tell whether it is open, and each way of leaving it.
    test::LeavePlace place;
    place.open = [&](const QLocale& locale) {
        // The locale is set on the window before the dialog opens, so the dialog is built in the
        // language the table asks for.
        window.setLocale(locale);
        openLetter(false, result);
    };
    place.window = [&]() -> QWidget* { return &window; };
    // The dialog is looked up on each call, not kept in a pointer, because the table may open a
    // new one between calls.
    place.type = [&] { type(window.findChild<ReferralAiLetterDialog*>()->reasonInput(), u"Suspected CKD"_s); };
    place.isOpen = [&] { return window.findChild<ReferralAiLetterDialog*>() != nullptr; };
    place.ways = {{"cross", [&] { click(window.findChild<ReferralAiLetterDialog*>()->closeButton()); }},
                  {"escape", [&] { escape(); }},
                  {"barrier", [&] { clickBarrier(); }}};
    // Clears whatever modal a round leaves behind, so the next opening does not stack on top of
    // it.
    place.cleanUp = [&] { test::dismissCurrentModal(&window); };
    test::expectLeaveTable(place);
    // Trying to leave must not have started a draft on the way, whichever answer was given.
    EXPECT_TRUE(referrals->letter.log.isEmpty());
}

// A typed doctor is asked about before Escape or a click outside drops it.
TEST_F(ReferralDialogsTest, ATypedDoctorAsksBeforeEscapeOrAClickOutside)
{
    // Loads the holder before the table runs, so its later openings start from an idle state with
    // no request waiting.
    bloc.add(ReferralStarted{5, 41, u"male"_s});
    patients->profile.complete(PatientFullProfile{});
    contacts->list.complete(QList<Contact>{});
    // The place may be opened several times and each opening returns a task of its own. The
    // optional lets emplace replace the old task and cleanUp drop it.
    std::optional<QCoro::Task<>> shown;
    test::LeavePlace place;
    place.open = [&](const QLocale& locale) {
        window.setLocale(locale);
        shown.emplace(showAddContactDialog(&window, bloc));
    };
    place.window = [&]() -> QWidget* { return &window; };
    // Only the specialty is filled, a field that Add does not insist on, so text there alone must
    // be enough to bring up the question.
    place.type = [&] { type(window.findChild<AddContactDialog*>()->specialtyField()->input(), u"Cardiology"_s); };
    // Found in the window: the question is the current modal while it asks.
    place.isOpen = [&] { return window.findChild<AddContactDialog*>() != nullptr; };
    // Cancel is not among the ways, since it closes this dialog without asking.
    place.ways = {{"escape", [&] { escape(); }}, {"barrier", [&] { clickBarrier(); }}};
    place.cleanUp = [&] {
        // The modal is dismissed first and its task dropped after that, so the task is still held
        // while the dialog closes.
        test::dismissCurrentModal(&window);
        shown.reset();
    };
    test::expectLeaveTable(place);
    EXPECT_TRUE(created().isEmpty());
}

} // namespace
} // namespace orv
