/*
 * Drives the two check-in dialogs, the one for an existing booking and the one for a new walk-in,
 * with real mouse and key events over a real bloc. The repositories behind the bloc are scripted:
 * each request is recorded as a line of text and stays open until the test answers it, so every
 * state in between can be examined. A test usually opens a dialog, acts on it, checks the request
 * line, answers with a result or failure, and checks the step, the callbacks and the bloc's state.
 * The second fixture builds on the first and adds clinic preferences and a record of outcomes.
 * Animations are off, which lets results be checked without waiting for them.
 */
#include "features/queue/presentation/widgets/queue_arrive_existing_modal_v2.h"
#include "core/widgets/modal_kit/modal_actions.h"
#include "features/queue/presentation/widgets/queue_modal_parts_v2.h"
#include "features/queue/presentation/widgets/queue_new_patient_modal_v2.h"

#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/presentation/state/queue_v2_bloc.h"
#include "features/queue/queue_bloc_doubles.h"

#include "core/l10n/digit_localization.h"
#include "core/phone/country_dial_chip.h"
#include "core/platform/preference_store.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"
#include "support/discard_question.h"
#include "support/virtual_time.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"
#include "support/leave_table.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

// Awkward on purpose: the name contains markup and the gender has spaces and capitals. Tests can
// then tell where the text is passed on unchanged and where it is normalized, as when " FEMALE "
// selects "female" in the form.
QueueEntry booking(qint64 id, QString phone, std::optional<qint64> patient = std::nullopt,
                   QueueEntryState state = QueueEntryState::pending)
{
    QueueEntry e;
    e.id = id;
    e.state = state;
    e.patientId = patient;
    e.fullName = QStringLiteral("Sara <b>Kareem</b>");
    e.phone = std::move(phone);
    e.age = QStringLiteral("34");
    e.gender = QStringLiteral(" FEMALE ");
    e.callOrder = id;
    return e;
}

Patient patient(qint64 id, const char* phone, const char* gender = "female")
{
    return Patient{id, QStringLiteral("Patient %1").arg(id), QString::fromLatin1(phone), QString::fromLatin1(gender)};
}

// Both dialogs over a real holder whose store and answers the test scripts.
class QueueCheckInModalsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set through a static call for the whole process, so TearDown has to turn it back on.
        Motion::setEnabled(false);
        bloc = test::makeScriptedBloc(queue, patients, bookings, std::make_shared<test::CapturingAnalytics>(), time);
        // The bloc reaches its loaded state by starting and then receiving a list. Both steps are
        // needed before loaded() may be called or a dialog opened on an entry.
        bloc->add(QueueV2Started{});
        queue->push(entries);
        // 900 is above the 600 limit, so dialogs open as a card with a barrier around it unless a
        // test narrows the window.
        window.resize(900, 760);
        window.show();
    }
    void TearDown() override
    {
        bloc->close();
        Motion::setEnabled(true);
    }
    void setLanguage(bool arabic)
    {
        // Set on the window because child widgets inherit locale and direction. Call it before
        // opening a dialog, so that the dialog is built in that language.
        window.setLocale(QLocale(arabic ? QLocale::Arabic : QLocale::English));
        window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    }
    template <typename Modal>
    Modal* show(Modal* modal)
    {
        // The dialog covers the whole window, which is why a click at (3, 3) lands beside the
        // card. Events are processed so that layout is done before anything is clicked.
        modal->setGeometry(window.rect());
        modal->show();
        QApplication::processEvents();
        return modal;
    }
    // Without matches the dialog has to look up the number itself; a list, even an empty one,
    // stands for a lookup already made by the opener. The dialog belongs to the window, and tests
    // delete it themselves before they go on.
    QueueArriveExistingModalV2* arrive(const QueueEntry& entry, std::optional<QList<Patient>> matches = std::nullopt,
                                       bool lookupFailed = false, bool walkIn = false)
    {
        return show(new QueueArriveExistingModalV2(
            bloc.get(), std::make_shared<SearchPatientsUseCase>(patients), entry, false, [this] { ++closes; },
            std::move(matches), lookupFailed, walkIn, [this](const QueueEntry& e) { arrived << e.id; }, &window));
    }
    // Clicks the middle of the widget, so it must already have its final size.
    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2)); }
    static void type(QWidget* w, const QString& text)
    {
        for (const QChar c : text) {
            // The key code is 0 and only the text counts, so any character can be sent whatever
            // the keyboard layout. The event goes directly to the widget and needs no focus.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(w, &press);
        }
    }
    // Every way of closing that a busy dialog must refuse.
    void tryClosing(QWidget* modal, QWidget* closeButton)
    {
        // The three ways in turn: the button, a click near the corner outside the card, and
        // Escape.
        tap(closeButton);
        QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(modal, Qt::Key_Escape);
    }
    // std::get throws if the bloc is in another state, so a test that pushed an error has to push
    // a list before using this.
    const QueueV2Loaded& loaded() const { return std::get<QueueV2Loaded>(bloc->state()); }

    std::shared_ptr<test::ScriptedQueue> queue = std::make_shared<test::ScriptedQueue>();
    std::shared_ptr<test::ScriptedPatients> patients = std::make_shared<test::ScriptedPatients>();
    std::shared_ptr<test::ScriptedBookings> bookings = std::make_shared<test::ScriptedBookings>();
    test::VirtualTime time;
    // The first phone has digits and leads to a search; the second has none and goes straight to
    // the form. Many tests choose their entry by this difference.
    QList<QueueEntry> entries{booking(1, QStringLiteral("+964 771 222 3344")), booking(2, QStringLiteral("- -"))};
    std::unique_ptr<QueueV2Bloc> bloc;
    // Declared after bloc and so destroyed first, together with any dialog a failed assertion left
    // behind. Such a dialog therefore never outlives the bloc it points to.
    QWidget window;
    int closes = 0;
    QList<qint64> arrived;
};

// ---- check-in modal -----------------------------------------------------------

TEST_F(QueueCheckInModalsTest, TheCheckInModalStartsOnTheStepItsOpenerAndThePhoneCallFor)
{
    using Step = QueueArriveExistingModalV2::Step;
    struct Case {
        const char* name;
        qint64 entry;
        // Unset is different from empty: unset means no lookup was made.
        std::optional<QList<Patient>> matches;
        bool lookupFailed;
        Step step;
        const char* search; // the request made, or null
    };
    // The first case sets the failed flag as well, to fix the priority: given candidates win over
    // it. In the third, the plus sign and spaces are dropped from "+964 771 222 3344" before the
    // search.
    const QList<Case> cases{
        {"candidates given", 1, QList<Patient>{patient(5, "07712223344")}, true, Step::matches, nullptr},
        {"lookup failed", 1, QList<Patient>{}, true, Step::error, nullptr},
        {"phone with digits", 1, std::nullopt, false, Step::checking, "search 9647712223344"},
        {"phone without digits", 2, std::nullopt, false, Step::form, nullptr},
    };
    for (const Case& c : cases) {
        // The request record grows over the whole loop, so each case compares with the count
        // before it.
        const auto before = patients->searches.size();
        // Entry ids start at 1 and list positions at 0.
        auto* modal = arrive(entries[c.entry - 1], c.matches, c.lookupFailed);
        EXPECT_EQ(modal->step(), c.step) << c.name;
        if (c.search) {
            ASSERT_EQ(patients->searches.size(), before + 1) << c.name;
            EXPECT_EQ(patients->searches.lines().last(), QString::fromLatin1(c.search));
        } else {
            EXPECT_EQ(patients->searches.size(), before) << c.name;
        }
        if (c.step == Step::form) {
            // Straight to the form: no notice, the booking's gender already chosen.
            ASSERT_TRUE(modal->detailsForm());
            // The notice speaks of a search without a result, and none was made here.
            EXPECT_FALSE(modal->detailsForm()->notice());
            EXPECT_EQ(modal->detailsForm()->gender(), QStringLiteral("female"));
        }
        delete modal;
    }
}

TEST_F(QueueCheckInModalsTest, TheSearchKeepsPatientsWithTheSameNationalDigitsInTheirOrder)
{
    using Step = QueueArriveExistingModalV2::Step;
    auto* modal = arrive(entries[0]);
    // Three spellings, with 0, with nothing and with +964, all come down to 7712223344 and are
    // kept. Patient 12 comes down to 7712220000 and is dropped, although the search returned it.
    patients->searches.answerLast(QList<Patient>{patient(11, "07712223344"), patient(12, "+9647712220000"),
                                                 patient(13, "7712223344"), patient(14, "+964 771 222 3344")});
    ASSERT_EQ(modal->step(), Step::matches);
    QList<qint64> kept;
    for (const Patient& p : modal->matches())
        kept << p.id;
    EXPECT_EQ(kept, (QList<qint64>{11, 13, 14}));
    EXPECT_EQ(modal->matchRows().size(), 3);
    EXPECT_EQ(modal->title()->text(), QStringLiteral("Returning patient?"));
    delete modal;

    // Only other numbers: the form with the notice; in walk-in mode, created and checked in at once.
    for (bool walkIn : {false, true}) {
        // The same answer is tried on both roads: an ordinary check-in asks for details, a walk-in
        // has given them already.
        auto* other = arrive(entries[0], std::nullopt, false, walkIn);
        patients->searches.answerLast(QList<Patient>{patient(12, "+9647712220000")});
        if (!walkIn) {
            ASSERT_EQ(other->step(), Step::form);
            ASSERT_TRUE(other->detailsForm()->notice());
            EXPECT_EQ(other->detailsForm()->notice()->text(),
                      QStringLiteral("No saved patient has this number — registering a new patient."));
        } else {
            // The step does not change, since the creation runs behind the same spinner as the
            // search; only the flags show that it has begun.
            EXPECT_EQ(other->step(), Step::checking);
            EXPECT_TRUE(other->creatingNew());
            EXPECT_TRUE(other->busy());
            // The booking's own data, its age read as a whole number.
            EXPECT_EQ(patients->creates.lines().last(),
                      QStringLiteral("create Sara <b>Kareem</b>| FEMALE |+964 771 222 3344|34"));
        }
        delete other;
    }
}

TEST_F(QueueCheckInModalsTest, AFailedSearchShowsTheErrorStepAndRetrySearchesAgain)
{
    using Step = QueueArriveExistingModalV2::Step;
    auto* modal = arrive(entries[0]);
    patients->searches.answerLast(fail(Failure::network()));
    ASSERT_EQ(modal->step(), Step::error);
    EXPECT_EQ(modal->title()->text(), QStringLiteral("Couldn't check this number"));
    // Without a connection it says so; any other failure keeps its own message.
    const auto says = [&](const QString& text) {
        // A step's view is shown by the event loop, as on screen.
        QCoreApplication::processEvents();
        // Compares whole texts and skips labels hidden within the modal, so a message left in the
        // view of another step does not count.
        for (const QLabel* l : modal->findChildren<QLabel*>())
            if (l->text() == text && l->isVisibleTo(modal))
                return true;
        return false;
    };
    EXPECT_TRUE(says(QStringLiteral("No internet connection.")));
    tap(modal->retryButton());
    // Another kind of failure, so the wording must change from the one about the connection.
    patients->searches.answerLast(fail(Failure::unexpected()));
    EXPECT_TRUE(says(QStringLiteral("Something went wrong while searching for existing patients. Please try again.")));
    // The first retry fails again and the second finds a patient, so this also shows that a failed
    // retry leaves the button usable.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto before = patients->searches.size();
        tap(modal->retryButton());
        EXPECT_EQ(modal->step(), Step::checking);
        ASSERT_EQ(patients->searches.size(), before + 1);
        // Both branches are given the same Result type, because a conditional expression needs one
        // common type.
        patients->searches.answerLast(attempt == 0 ? Result<QList<Patient>>(fail(Failure::network()))
                                                   : Result<QList<Patient>>(QList<Patient>{patient(5, "07712223344")}));
    }
    EXPECT_EQ(modal->step(), Step::matches);
    // An answer that comes after the modal is gone changes nothing.
    auto* late = arrive(entries[0]);
    // Deleted with its search still open; as that is the newest request, the next answer is meant
    // for a dialog that no longer exists.
    delete late;
    patients->searches.answerLast(QList<Patient>{patient(5, "07712223344")});
    delete modal;
}

// A step is fixed for when nothing is running any more: the spinner alone would leave the user
// without a button to press.
TEST_F(QueueCheckInModalsTest, AWalkInWhoseRetryEndsInAFailedCheckInGoesBackToTheErrorStep)
{
    using Step = QueueArriveExistingModalV2::Step;
    // Opened as a walk-in whose lookup already failed, so it starts on the error step and sends no
    // search until Retry.
    auto* modal = arrive(entries[0], std::nullopt, true, true);
    ASSERT_EQ(modal->step(), Step::error);
    tap(modal->retryButton());
    // No one has the number: created and checked in straight from the spinner.
    patients->searches.answerLast(QList<Patient>{});
    EXPECT_EQ(modal->step(), Step::checking);
    EXPECT_TRUE(modal->busy());
    // The failure is in the creation, not the search, yet the error step is shown, since the
    // dialog was on the spinner when it came.
    patients->creates.answerLast(fail(Failure::network()));
    EXPECT_FALSE(modal->busy());
    EXPECT_EQ(modal->step(), Step::error);
    EXPECT_EQ(modal->title()->text(), QStringLiteral("Couldn't check this number"));
    // Retry is the way on, as often as asked.
    const auto searches = patients->searches.size();
    // Retry starts again from the search and not from the failed creation, so the number is
    // checked once more before a patient is created.
    tap(modal->retryButton());
    EXPECT_EQ(modal->step(), Step::checking);
    EXPECT_EQ(patients->searches.size(), searches + 1);
    // None of the failures closed the dialog.
    EXPECT_EQ(closes, 0);
    delete modal;
}

TEST_F(QueueCheckInModalsTest, PickingACandidateLocksTheModalAndItFinishesByTheRequestsOutcome)
{
    // Both candidates have the same number, so only the row that was clicked can tell them apart.
    auto* modal = arrive(entries[0], QList<Patient>{patient(5, "07712223344"), patient(6, "07712223344")});
    tap(modal->matchRows()[1]);
    // The line reads entry first, then patient: entry 1 is linked to patient 6.
    EXPECT_EQ(queue->entries.lines().last(), QStringLiteral("assign 1 6"));
    ASSERT_TRUE(modal->busy());
    EXPECT_EQ(modal->pickedPatientId(), 6);
    // Locked: the other row, "None of these", the close button, the barrier and Escape do nothing.
    const auto requests = queue->entries.size();
    tap(modal->matchRows()[0]);
    tap(modal->createNewButton());
    tryClosing(modal, modal->closeButton());
    EXPECT_EQ(queue->entries.size(), requests);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(modal->step(), QueueArriveExistingModalV2::Step::matches);

    // A failed link: usable again, the pick cleared; closing then clears the holder's error.
    queue->entries.answerLast(fail(Failure::network()));
    EXPECT_FALSE(modal->busy());
    EXPECT_FALSE(modal->pickedPatientId());
    // The bloc keeps the error while the dialog is open, and it is the closing that dismisses it,
    // so it does not stay behind on the page.
    EXPECT_TRUE(loaded().actionError);
    EXPECT_TRUE(arrived.isEmpty());
    tap(modal->closeButton());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(loaded().actionError);
    delete modal;

    // Linked and checked in: onArrived with the entry as the answer left it.
    auto* again = arrive(entries[0], QList<Patient>{patient(5, "07712223344")});
    tap(again->matchRows()[0]);
    // Checking in takes two requests: the answer to the link triggers the arrive request, and the
    // dialog is finished only after the second answer.
    queue->entries.answerLast(booking(1, entries[0].phone, 5));
    EXPECT_EQ(queue->entries.lines().last(), QStringLiteral("arrive 1 5"));
    queue->entries.answerLast(booking(1, entries[0].phone, 5, QueueEntryState::waiting));
    EXPECT_EQ(arrived, QList<qint64>{1});
    // Still 1 from the first dialog: success is reported through the arrival callback and does not
    // also call the close callback.
    EXPECT_EQ(closes, 1);
    delete again;
}

TEST_F(QueueCheckInModalsTest, ARequestThatEndsAfterTheEntryLeftCloses)
{
    // Also across a rebuild: loaded and busy → error → loaded without the entry.
    auto* modal = arrive(entries[0], QList<Patient>{patient(5, "07712223344")});
    tap(modal->matchRows()[0]);
    // Takes the bloc out of its loaded state while the link request is still open, so the dialog
    // misses the usual change from busy to done.
    queue->pushError(std::make_exception_ptr(Failure::network()));
    queue->entries.answerLast(booking(1, entries[0].phone, 5));
    queue->entries.answerLast(booking(1, entries[0].phone, 5, QueueEntryState::waiting));
    // Without a loaded list the dialog cannot know whether its entry still exists, so it waits
    // instead of closing.
    EXPECT_EQ(closes, 0);
    // The new list holds only entry 2. The dialog finds its own entry gone and closes, and no
    // arrival is reported since there is no entry to hand over.
    queue->push({entries[1]});
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(arrived.isEmpty());
    delete modal;
}

// A walk-in's booking was made only moments before by the same flow, so giving up must take it
// back. An ordinary booking existed on its own and has to survive the closing.
TEST_F(QueueCheckInModalsTest, AWalkInAbandonedAtTheReturningPatientQuestionCancelsItsBooking)
{
    struct Case {
        const char* name;
        bool walkIn;
        bool lookupFailed;
        bool escape;
    };
    for (const Case& c : {Case{"walk-in, candidates, closed", true, false, false},
                          Case{"walk-in, lookup failed, Escape", true, true, true},
                          Case{"a booking's check-in, closed", false, false, false}}) {
        SCOPED_TRACE(c.name);
        // A copy of the lines so far; cutting this many from the front later leaves what this case
        // alone has sent.
        const QStringList before = queue->voids.lines();
        // A failed lookup comes with an empty list, as candidates would win over the failed flag.
        auto* modal = arrive(entries[0], c.lookupFailed ? QList<Patient>{} : QList<Patient>{patient(5, "07712223344")},
                             c.lookupFailed, c.walkIn);
        if (c.escape)
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            tap(modal->closeButton());
        QStringList sent = queue->voids.lines();
        sent.erase(sent.begin(), sent.begin() + before.size());
        EXPECT_EQ(sent, c.walkIn ? QStringList{QStringLiteral("remove 1")} : QStringList{});
        if (c.walkIn) {
            // Ends the open removal, after which the bloc's list must have lost entry 1.
            queue->voids.answerLast(Result<void>{});
            EXPECT_FALSE(loaded().entry(1)) << "the booking nobody asked for is gone";
            // Puts the removed booking back, since the next case opens a dialog on it again.
            queue->push(entries);
        }
        delete modal;
    }
}

TEST_F(QueueCheckInModalsTest, NoneOfTheseOpensTheFormOnTheCardsRoadAndChecksInAtOnceForAWalkIn)
{
    // Not a walk-in, so "None of these" leads to the form. The notice stays away because patients
    // with this number were found; they were just not the right ones.
    auto* card = arrive(entries[0], QList<Patient>{patient(5, "07712223344")});
    tap(card->createNewButton());
    ASSERT_EQ(card->step(), QueueArriveExistingModalV2::Step::form);
    EXPECT_FALSE(card->detailsForm()->notice());
    EXPECT_EQ(card->title()->text(), QStringLiteral("Patient details"));
    delete card;

    const auto creates = patients->creates.size();
    auto* walkIn = arrive(entries[0], QList<Patient>{patient(5, "07712223344")}, false, true);
    tap(walkIn->createNewButton());
    EXPECT_TRUE(walkIn->creatingNew());
    EXPECT_EQ(patients->creates.size(), creates + 1);
    // The ring is looked up as the first child widget of the button, so another child placed
    // before it would break this check.
    auto* ring = walkIn->createNewButton()->findChild<QWidget*>();
    ASSERT_TRUE(ring);
    EXPECT_TRUE(ring->isVisible());
    // Creation refused: the ring goes, the modal stays on its step.
    patients->creates.answerLast(fail(Failure::network()));
    EXPECT_FALSE(walkIn->creatingNew());
    EXPECT_FALSE(ring->isVisible());
    // Unlike the walk-in on the spinner, this one has a step to stay on: the candidates are still
    // there and the button can be pressed again.
    EXPECT_EQ(walkIn->step(), QueueArriveExistingModalV2::Step::matches);
    delete walkIn;
}

TEST_F(QueueCheckInModalsTest, TheDetailsFormAsksForAGenderAndSendsItWithoutAnAge)
{
    // The phone has no digits, so the form opens at once, and "unknown" is no choice of the
    // picker, so nothing is preselected.
    QueueEntry noGender = entries[1];
    noGender.gender = QStringLiteral("unknown");
    entries[1] = noGender;
    queue->push(entries);
    for (bool arabic : {false, true}) {
        setLanguage(arabic);
        auto* modal = arrive(entries[1]);
        QueueArriveDetailsFormV2* form = modal->detailsForm();
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->gender().isEmpty());
        const auto before = patients->creates.size();
        // The first press must only show the message; the count of creations proves that nothing
        // was sent.
        tap(form->confirmButton());
        ASSERT_TRUE(form->genderField()->errorLabel());
        EXPECT_EQ(form->genderField()->errorLabel()->text(),
                  arabic ? QStringLiteral("اختر الجنس") : QStringLiteral("Select gender"));
        EXPECT_EQ(patients->creates.size(), before);
        // A choice removes the message at once.
        tap(form->genderPicker()->segment(QStringLiteral("male")));
        EXPECT_FALSE(form->genderField()->errorLabel());
        tap(form->confirmButton());
        ASSERT_EQ(patients->creates.size(), before + 1);
        // The last part is "-", meaning no age, although the booking has 34. This differs from a
        // walk-in created directly, which sends the booking's age.
        EXPECT_EQ(patients->creates.lines().last(), QStringLiteral("create Sara <b>Kareem</b>|male|- -|-"));
        // Busy: dimmed, no input; Cancel and the close button do nothing.
        ASSERT_TRUE(modal->busy());
        // The effect does the dimming, so its presence stands for the dimmed look and its removal
        // after the answer for the normal one.
        EXPECT_TRUE(form->graphicsEffect());
        EXPECT_TRUE(form->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Also tests the mouse lock on the form, because Cancel lies inside it; the close button
        // belongs to the modal and must refuse by itself.
        tap(form->cancelButton());
        tryClosing(modal, modal->closeButton());
        EXPECT_EQ(closes, 0);
        patients->creates.answerLast(fail(Failure::network()));
        EXPECT_FALSE(form->graphicsEffect());
        delete modal;
        // The failure would otherwise still be in the bloc when the second language opens its
        // dialog.
        bloc->add(QueueV2ActionErrorDismissed{});
    }
}

TEST_F(QueueCheckInModalsTest, CandidateTilesFollowTheExactGenderText)
{
    // The light palette, matching the false that arrive passes to the dialog.
    const Qv2Palette p(false);
    struct Case {
        const char* gender;
        QColor tile;
    };
    // "Male" with a capital gets the neutral tile: here the text is compared exactly, unlike the
    // booking's gender in the form, which is trimmed and lowered first.
    for (const Case& c : {Case{"male", p.genderMale().bg}, Case{"female", p.genderFemale().bg},
                          Case{"Male", p.neutralChip().bg}, Case{"", p.neutralChip().bg}}) {
        auto* modal = arrive(entries[0], QList<Patient>{patient(5, "07712223344", c.gender)});
        // Drawn into an image because the tile's colour is checked as painted. The point depends
        // on the row's layout and must be moved if the tile or its icon moves.
        const QImage row = modal->matchRows()[0]->grab().toImage();
        // A corner of the tile, clear of its icon.
        EXPECT_EQ(row.pixelColor(19, row.height() / 2 - 14).rgb(), c.tile.rgb()) << c.gender;
        delete modal;
    }
}

TEST_F(QueueCheckInModalsTest, BelowSixHundredTheModalIsASheetWithoutABarrier)
{
    // Set before the dialog opens, so it starts in the phone layout. The second half changes the
    // width with the dialog open.
    window.resize(480, 800);
    auto* modal = arrive(entries[1]);
    ASSERT_TRUE(modal->phoneLayout());
    EXPECT_EQ(modal->panel()->width(), 480);
    // A QRect's bottom is its last row of pixels, so a panel touching the lower edge gives height
    // minus 1.
    EXPECT_EQ(modal->panel()->geometry().bottom(), modal->height() - 1);
    // The confirm button has its own type in this layout, so the type tells that the phone's
    // version of the form was built.
    EXPECT_TRUE(dynamic_cast<QueuePrimaryButtonV2*>(modal->detailsForm()->confirmButton()));
    // A tap above the sheet is not a barrier tap.
    QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(closes, 0);
    // Wider again: the card, at most 540 wide, and the barrier closes.
    window.resize(1000, 800);
    // Needed since the test placed the dialog itself: resizing the window does not resize it.
    modal->setGeometry(window.rect());
    QApplication::processEvents();
    EXPECT_FALSE(modal->phoneLayout());
    EXPECT_EQ(modal->panel()->width(), QueueArriveExistingModalV2::kMaxCardWidth);
    // The same point as before: what closes the card was ignored by the sheet.
    QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(closes, 1);
    delete modal;
}

// ---- walk-in modal ------------------------------------------------------------

class NewPatientModalTest : public QueueCheckInModalsTest {
protected:
    void SetUp() override
    {
        QueueCheckInModalsTest::SetUp();
        // Two doctors and nothing remembered, so by default no doctor is preselected and a test
        // has to choose one.
        setDoctors({{501, QStringLiteral("Dr. Hassan")}, {502, QStringLiteral("Dr. Layla")}});
    }
    // Starts from an empty store each time, so ids remembered by an earlier call cannot affect the
    // preselection. Call it before open, as the dialog is handed the current preferences.
    void setDoctors(QList<ClinicDoctor> doctors, std::optional<qint64> own = std::nullopt,
                    std::optional<qint64> last = std::nullopt)
    {
        store = std::make_unique<MemoryPreferenceStore>();
        preferences = std::make_shared<ClinicPreferencesService>(*store);
        ClinicSelection clinic;
        clinic.id = 11;
        clinic.doctors = std::move(doctors);
        // An ASSERT in a helper returns only from the helper; the test is marked as failed but
        // goes on after the call.
        ASSERT_TRUE(preferences->saveClinic(clinic));
        if (own) {
            ASSERT_TRUE(preferences->saveDoctorId(*own));
        }
        if (last) {
            ASSERT_TRUE(preferences->saveLastSelectedDoctorId(*last));
        }
    }
    // Each callback leaves one line with its name and values, so a test can check in one
    // comparison which was called, with what, and that no other was.
    NewPatientModalV2* open(std::optional<NewPatientSeed> seed = std::nullopt)
    {
        NewPatientModalV2::Callbacks callbacks;
        callbacks.onClose = [this] { outcomes << QStringLiteral("close"); };
        callbacks.onCreated = [this](const QueueEntry& e) { outcomes << QStringLiteral("created %1").arg(e.id); };
        // The last number is the failed flag: "chooser 40 0 1" means entry 40, no candidates,
        // lookup failed.
        callbacks.onDisambiguation = [this](const QueueEntry& e, const QList<Patient>& candidates, bool failed) {
            outcomes << QStringLiteral("chooser %1 %2 %3").arg(e.id).arg(candidates.size()).arg(failed);
        };
        callbacks.onArriveRetry = [this](const QueueArriveRetry& r) {
            outcomes << QStringLiteral("retry %1 %2").arg(r.entryId).arg(r.patientId);
        };
        return show(new NewPatientModalV2(bloc.get(), preferences, false, callbacks, seed, &window));
    }
    // In the window's filling modal, as the queue page opens it: the modal
    // takes Escape and a press beside the card.
    NewPatientModalV2* openInModal()
    {
        // Filled in by the builder, which has to run before openFilling returns, because the
        // pointer is handed back right after.
        NewPatientModalV2* made = nullptr;
        ResponsiveModal::openFilling(&window, [&](QWidget* host) {
            NewPatientModalV2::Callbacks callbacks;
            callbacks.onClose = [this] { outcomes << QStringLiteral("close"); };
            made = new NewPatientModalV2(bloc.get(), preferences, false, callbacks, std::nullopt, host);
            return made;
        });
        return made;
    }
    // Fills a valid walk-in and presses "Add to queue".
    void fillAndSubmit(NewPatientModalV2* modal, const QString& name = QStringLiteral("  Omar   Saleh "),
                       const QString& phone = QStringLiteral("07701234567"))
    {
        modal->nameField()->setText(name);
        modal->phoneField()->setText(phone);
        tap(modal->genderPicker()->segment(QStringLiteral("male")));
        // Chooses the first doctor only when none is set, so a dialog with a preselected doctor,
        // or a second call on the same one, keeps its choice. No selector exists when the clinic
        // has a single doctor.
        if (modal->doctorDropdown() && !modal->effectiveDoctorId()) {
            modal->doctorDropdown()->openMenu();
            modal->doctorDropdown()->menu()->actions().first()->trigger();
        }
        tap(modal->actions()->confirmButton());
    }
    QueueEntry walkIn(std::optional<qint64> patient = std::nullopt)
    {
        // Id 40 is not among the fixture's entries, so it stands for the newly made booking. With
        // a patient the flow can check in directly; without one it has to search first.
        QueueEntry e = booking(40, QStringLiteral("+9647701234567"), patient);
        e.fullName = QStringLiteral("Omar Saleh");
        return e;
    }

    // Declared before preferences and so destroyed after it, since the service is built on this
    // store.
    std::unique_ptr<MemoryPreferenceStore> store;
    std::shared_ptr<ClinicPreferencesService> preferences;
    QStringList outcomes;
};

TEST_F(NewPatientModalTest, ValidationShowsOnlyAfterTheFirstSubmitInBothLanguages)
{
    struct Case {
        const char* name;
        const char* phone;
        const char* region;
        QStringList keys; // the keys with an error
    };
    // The name is measured after trimming: "  Ab  " counts as 2 and passes, "A" as 1 and fails.
    // Seven digits are too few for either country, and Arabic-Indic digits are as good as Latin
    // ones.
    const QList<Case> cases{
        {"A", "07701234567", "IQ", {QStringLiteral("name")}},
        {"  Ab  ", "07701234567", "IQ", {}},
        {"", "", "IQ", {QStringLiteral("name"), QStringLiteral("phone")}},
        {"Omar", "0770123", "IQ", {QStringLiteral("phone")}},
        {"Omar", "\u0660\u0667\u0667\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667", "IQ", {}},
        {"Omar", "1512345", "DE", {QStringLiteral("phone")}},
        {"Omar", "15123456789", "DE", {}},
    };
    const QString sixty(60, QLatin1Char('x'));
    for (bool arabic : {false, true}) {
        setLanguage(arabic);
        for (const Case& c : cases) {
            auto* modal = open();
            modal->setCountry(*findPhoneCountry(QString::fromLatin1(c.region)));
            modal->nameField()->setText(QString::fromUtf8(c.name));
            modal->phoneField()->setText(QString::fromUtf8(c.phone));
            // Gender and doctor are always chosen, so only the name and the phone can fail in
            // these cases.
            tap(modal->genderPicker()->segment(QStringLiteral("female")));
            modal->doctorDropdown()->openMenu();
            modal->doctorDropdown()->menu()->actions().at(1)->trigger();
            // Nothing shows before the first press.
            for (const char* key : {"doctor", "name", "phone", "gender"})
                EXPECT_FALSE(modal->shownError(QString::fromLatin1(key)));
            const auto before = bookings->creates.size();
            tap(modal->actions()->confirmButton());
            QStringList shown;
            for (const char* key : {"doctor", "name", "phone", "gender"})
                if (modal->shownError(QString::fromLatin1(key)))
                    shown << QString::fromLatin1(key);
            // The keys are collected in a fixed order, so the lists in the cases must have name
            // before phone.
            EXPECT_EQ(shown, c.keys) << c.name << " " << c.phone;
            // A request goes out exactly when no field has an error.
            EXPECT_EQ(bookings->creates.size(), before + (c.keys.isEmpty() ? 1 : 0)) << c.name;
            if (c.keys.contains(QStringLiteral("name"))) {
                EXPECT_EQ(*modal->shownError(QStringLiteral("name")),
                          arabic ? QStringLiteral("الاسم بين ٢ و٦٠ حرف") : QStringLiteral("2–60 characters required"));
                // Each later change re-validates at once: 60 passes, 61 does not.
                modal->nameField()->setText(sixty);
                EXPECT_FALSE(modal->shownError(QStringLiteral("name")));
                // One character over the limit, without pressing the button again: after the first
                // press the field checks itself on each change.
                modal->nameField()->setText(sixty + QLatin1Char('x'));
                EXPECT_TRUE(modal->shownError(QStringLiteral("name")));
            }
            if (c.keys.contains(QStringLiteral("phone")) && QLatin1String(c.region) == QLatin1String("IQ")) {
                EXPECT_EQ(*modal->shownError(QStringLiteral("phone")),
                          arabic ? QStringLiteral("يجب أن يكون ١١ رقم يبدأ بـ ٠٧")
                                 : QStringLiteral("Must be 11 digits starting with 07"));
            }
            if (c.keys.isEmpty())
                bookings->creates.answerLast(fail(Failure::network()));
            delete modal;
            // The refused booking leaves its error in the bloc, and the next dialog would open
            // with it.
            bloc->add(QueueV2NewPatientErrorDismissed{});
        }
    }
}

// A typed walk-in is asked about before the cross, Escape or a click
// outside drops it.
TEST_F(NewPatientModalTest, ATypedWalkInAsksBeforeEveryWayOut)
{
    // Becomes null by itself when the dialog is deleted, so the clean-up can tell whether there is
    // still something to remove.
    QPointer<NewPatientModalV2> modal;
    qsizetype closesBefore = 0;
    test::LeavePlace place;
    place.open = [&](const QLocale& locale) {
        setLanguage(locale.language() == QLocale::Arabic);
        // outcomes keeps growing over all rounds, so "still open" is measured as no new "close"
        // line since this opening.
        closesBefore = outcomes.count(QStringLiteral("close"));
        modal = openInModal();
    };
    place.window = [&]() -> QWidget* { return &window; };
    // Sent as key presses rather than setText, so the text enters the field the way a user's
    // typing does.
    place.type = [&] { type(modal->nameField(), QStringLiteral("Omar")); };
    place.isOpen = [&] { return outcomes.count(QStringLiteral("close")) == closesBefore; };
    place.ways = {
        {"cross", [&] { tap(modal->closeButton()); }},
        {"escape", [&] { QTest::keyClick(modal.data(), Qt::Key_Escape); }},
        {"barrier", [&] { QTest::mouseClick(modal.data(), Qt::LeftButton, {}, QPoint(3, 3)); }},
    };
    place.cleanUp = [&] {
        // Deletes the surrounding ResponsiveModal, since the dialog was opened inside it and the
        // shell would otherwise stay over the window.
        if (modal)
            delete ResponsiveModal::of(modal);
    };
    test::expectLeaveTable(place);
    // Leaving, whatever the answer to the question, must not book anyone.
    EXPECT_EQ(bookings->creates.size(), 0);
}

TEST_F(NewPatientModalTest, TheDoctorIsPreselectedFromTheClinicsList)
{
    const ClinicDoctor a{501, QStringLiteral("Dr. Hassan")};
    const ClinicDoctor b{502, QStringLiteral("Dr. Layla")};
    struct Case {
        const char* name;
        QList<ClinicDoctor> doctors;
        std::optional<qint64> own, last;
        bool selector;
        std::optional<qint64> effective;
    };
    // A single doctor is taken whatever is remembered, and no selector is needed. Otherwise the
    // last chosen comes first, then the user's own, each only if listed: in "last gone" 999 is
    // skipped and 501 taken. With an empty list, the remembered 501 counts for nothing.
    const QList<Case> cases{
        {"only one", {a}, std::nullopt, 999, false, 501},
        {"none", {}, 501, 501, true, std::nullopt},
        {"last listed", {a, b}, 501, 502, true, 502},
        {"last gone, own listed", {a, b}, 501, 999, true, 501},
        {"neither listed", {a, b}, 998, 999, true, std::nullopt},
    };
    for (const Case& c : cases) {
        setDoctors(c.doctors, c.own, c.last);
        auto* modal = open();
        EXPECT_EQ(modal->showsDoctorSelector(), c.selector) << c.name;
        EXPECT_EQ(bool(modal->doctorDropdown()), c.selector) << c.name;
        EXPECT_EQ(modal->effectiveDoctorId(), c.effective) << c.name;
        // Without a doctor the selector has to say so, and submitting has to name the doctor as
        // missing.
        if (c.selector && !c.effective) {
            EXPECT_EQ(modal->doctorDropdown()->shownText(), QStringLiteral("Select doctor"));
            tap(modal->actions()->confirmButton());
            EXPECT_EQ(modal->shownError(QStringLiteral("doctor")), QStringLiteral("Select a doctor")) << c.name;
        }
        delete modal;
    }
}

TEST_F(NewPatientModalTest, ASeedFillsTheFormAndSubmittingSendsTheInternationalNumber)
{
    struct Case {
        const char* phone;
        const char* region;
        const char* shown;
    };
    // An international number is split into country and national form. The Iraqi one gets its
    // leading 0 back, so +9647701234567 shows as 07701234567, while the German one is shown
    // without a 0.
    for (const Case& c : {Case{"+9647701234567", "IQ", "07701234567"}, Case{"+4915123456789", "DE", "15123456789"},
                          Case{"07701234567", "IQ", "07701234567"}}) {
        auto* modal = open(NewPatientSeed{77, QStringLiteral("Huda"), QString::fromLatin1(c.phone), QStringLiteral("female")});
        EXPECT_EQ(modal->country().regionCode, QString::fromLatin1(c.region)) << c.phone;
        EXPECT_EQ(modal->phoneField()->text(), QString::fromLatin1(c.shown)) << c.phone;
        EXPECT_EQ(modal->countryChip()->country().regionCode, QString::fromLatin1(c.region));
        EXPECT_EQ(modal->nameField()->text(), QStringLiteral("Huda"));
        EXPECT_EQ(modal->genderPicker()->chosen(), QStringLiteral("female"));
        delete modal;
    }
    // Letters and signs never enter the phone; an Iraqi number stops at 11.
    auto* modal = open();
    // The digits in this text are 07701234567899; the first 11 remain.
    type(modal->phoneField(), QStringLiteral("07a7-0 1234567899"));
    EXPECT_EQ(modal->phoneField()->text(), QStringLiteral("07701234567"));
    // A pasted number keeps every digit, with dashes or in international form.
    for (const QString& pasted : {QStringLiteral("0770-123-4567"), QStringLiteral("+964 770 123 4567"),
                                  QStringLiteral("٠٧٧٠ ١٢٣ ٤٥٦٧")}) {
        // Selected first, so the paste replaces the number instead of adding to it.
        modal->phoneField()->selectAll();
        QApplication::clipboard()->setText(pasted);
        modal->phoneField()->paste();
        // The field may show other digits than Latin ones, so both sides are compared in Latin.
        // The pasted texts are longer than 11 characters with their signs, so the limit must apply
        // to the digits left after cleaning.
        EXPECT_EQ(latinizeDigits(modal->phoneField()->text()), QStringLiteral("07701234567")) << pasted.toStdString();
        EXPECT_EQ(modal->country().regionCode, QStringLiteral("IQ"));
    }
    fillAndSubmit(modal);
    ASSERT_EQ(bookings->creates.size(), 1);
    // Today's date, the doctor, the trimmed name and the number in international form.
    const QString line = bookings->creates.lines().last();
    EXPECT_TRUE(line.startsWith(QStringLiteral("book walk_in "))) << line.toStdString();
    // Only the ends of the name are trimmed, its inner spaces are sent as typed. 501 is the first
    // doctor in the menu, chosen by fillAndSubmit.
    EXPECT_TRUE(line.endsWith(QStringLiteral(" 501 Omar   Saleh|male|+9647701234567"))) << line.toStdString();
    delete modal;
}

TEST_F(NewPatientModalTest, TheOutcomeIsRoutedInItsOrder)
{
    struct Case {
        const char* name;
        std::function<void()> script;
        const char* outcome; // null: stays open with the message
    };
    // Each script answers the requests in the order the flow makes them: first the booking, then a
    // check-in if the booking has a patient, otherwise a search. An answer out of this order would
    // find no matching request.
    const QList<Case> cases{
        {"booking refused", [this] { bookings->creates.answerLast(fail(Failure::network())); },
         nullptr},
        {"checked in",
         [this] {
             bookings->creates.answerLast(walkIn(900));
             queue->entries.answerLast(walkIn(900).copyWith({}));
         },
         "created 40"},
        {"chooser",
         [this] {
             bookings->creates.answerLast(walkIn());
             // Two patients come back, but "0780" is not the same number, so one candidate is
             // passed on.
             patients->searches.answerLast(QList<Patient>{patient(3, "07701234567"), patient(4, "0780")});
         },
         "chooser 40 1 0"},
        {"lookup failed",
         [this] {
             bookings->creates.answerLast(walkIn());
             patients->searches.answerLast(fail(Failure::network()));
         },
         "chooser 40 0 1"},
        {"check-in failed while pending",
         [this] {
             bookings->creates.answerLast(walkIn(900));
             // The booking exists and its patient is known, so the retry carries both ids and only
             // the check-in has to be repeated.
             queue->entries.answerLast(fail(Failure::network()));
         },
         "retry 40 900"},
    };
    for (const Case& c : cases) {
        // A fresh bloc for each case: entry 40 or an error from the case before would change the
        // result of the next.
        bloc->close();
        bloc = test::makeScriptedBloc(queue, patients, bookings, std::make_shared<test::CapturingAnalytics>(), time);
        bloc->add(QueueV2Started{});
        queue->push(entries);
        outcomes.clear();
        auto* modal = open();
        fillAndSubmit(modal);
        // The answers are given only after this, because the booking request must be open before
        // it can be answered.
        ASSERT_TRUE(modal->creating()) << c.name;
        c.script();
        if (c.outcome) {
            EXPECT_EQ(outcomes, QStringList{QString::fromLatin1(c.outcome)}) << c.name;
        } else {
            EXPECT_TRUE(outcomes.isEmpty()) << c.name;
            ASSERT_TRUE(modal->inlineError()) << c.name;
            EXPECT_FALSE(modal->creating());
        }
        delete modal;
    }
}

TEST_F(NewPatientModalTest, ADuplicateIsRefusedInlineAndCreatingLocksTheModal)
{
    // Same number and same name but for capitals and spaces. The list already holds the person as
    // waiting, so the bloc refuses before any request is made.
    QueueEntry waiting = walkIn(900);
    waiting.state = QueueEntryState::waiting;
    waiting.phone = QStringLiteral("07701234567");
    waiting.fullName = QStringLiteral("omar saleh");
    queue->push({waiting});
    auto* modal = open();
    fillAndSubmit(modal, QStringLiteral(" OMAR  Saleh "));
    EXPECT_EQ(bookings->creates.size(), 0);
    EXPECT_FALSE(modal->creating());
    ASSERT_TRUE(modal->inlineError());
    EXPECT_EQ(modal->inlineError()->label()->text(), QStringLiteral("This patient is already in the queue."));

    // Another name books; while it runs nothing closes the modal and the form takes no input.
    modal->nameField()->setText(QStringLiteral("Omar Salih"));
    tap(modal->actions()->confirmButton());
    ASSERT_TRUE(modal->creating());
    EXPECT_FALSE(modal->inlineError());
    tryClosing(modal, modal->closeButton());
    tap(modal->actions()->cancelButton());
    EXPECT_TRUE(outcomes.isEmpty());
    EXPECT_TRUE(modal->nameField()->isReadOnly());
    EXPECT_EQ(bookings->creates.size(), 1);

    // Loaded and creating → error → loaded and done: the modal is not left
    // locked (the rebuilt page no longer knows the new entry, so it closes).
    bookings->creates.answerLast(walkIn(900));
    queue->pushError(std::make_exception_ptr(Failure::network()));
    queue->entries.answerLast(walkIn(900));
    // The flow is done, but while the bloc shows an error there is no list to look at, so nothing
    // is reported yet.
    EXPECT_TRUE(outcomes.isEmpty());
    queue->push({waiting, walkIn(900)});
    EXPECT_EQ(outcomes, QStringList{QStringLiteral("close")});
    delete modal;

    // Closing an idle modal clears the holder's walk-in error first; the
    // name typed and never sent is asked about before it goes.
    auto* idle = open();
    // Refused as a duplicate, which gives both things the closing has to deal with: typed text and
    // an error in the bloc.
    fillAndSubmit(idle, QStringLiteral("omar saleh"));
    ASSERT_TRUE(loaded().newPatientError);
    tap(idle->closeButton());
    // The question is searched from the window, as it is not a part of the dialog that raised it.
    auto* question = window.findChild<DestructiveConfirm*>();
    ASSERT_TRUE(question);
    EXPECT_TRUE(loaded().newPatientError) << "nothing changes before the answer";
    test::answerDiscardQuestion(&window, question, QStringLiteral("confirm"));
    EXPECT_FALSE(loaded().newPatientError);
    EXPECT_EQ(outcomes.last(), QStringLiteral("close"));
    delete idle;
}

// The dialogs laid out whole in the four looks.
TEST_F(NewPatientModalTest, TheDialogsLayOutInEveryLook)
{
    for (bool dark : {false, true}) {
        for (bool arabic : {false, true}) {
            // The theme belongs to the whole application, so it is applied before the dialogs are
            // built and put back to light English after the loops.
            AppTheme::apply(AppTheme::of(dark, QLocale(arabic ? QLocale::Arabic : QLocale::English)), qApp);
            setLanguage(arabic);
            const QString look = QStringLiteral("%1_%2").arg(arabic ? QStringLiteral("ar") : QStringLiteral("en"),
                                                            dark ? QStringLiteral("dark") : QStringLiteral("light"));
            // Checks the window as it is now and then deletes the dialog, so the pointer passed in
            // must not be used afterwards.
            const auto grab = [&](QWidget* modal, const QString& name) {
                // Layouts settle over a few rounds (a step's view is replaced later).
                for (int i = 0; i < 3; ++i)
                    QApplication::processEvents();
                test::expectSoundLayout(window, QStringLiteral("queue_%1_%2").arg(name, look));
                test::expectEveryControlFound(window, QStringLiteral("queue_%1_%2").arg(name, look));
                delete modal;
            };
            const auto arriveModal = [&](const QueueEntry& e, std::optional<QList<Patient>> m, bool failed) {
                return show(new QueueArriveExistingModalV2(bloc.get(), std::make_shared<SearchPatientsUseCase>(patients),
                                                           e, dark, {}, std::move(m), failed, false, {}, &window));
            };
            auto* checking = arriveModal(entries[0], std::nullopt, false);
            grab(checking, QStringLiteral("checkin_checking"));
            // The deleted dialog left its search open; answering it keeps it from being the
            // pending one later.
            patients->searches.answerLast(QList<Patient>{});
            auto* matches = arriveModal(entries[0], QList<Patient>{patient(5, "07712223344", "male"),
                                                                  patient(6, "+9647712223344", "female")},
                                        false);
            grab(matches, QStringLiteral("checkin_matches"));
            auto* picked = arriveModal(entries[0], QList<Patient>{patient(5, "07712223344", "male"),
                                                                 patient(6, "+9647712223344", "female")},
                                       false);
            tap(picked->matchRows()[0]);
            grab(picked, QStringLiteral("checkin_matches_busy"));
            // Ends the link request so that the bloc is no longer busy, and the dismissal after it
            // removes the error; otherwise the next dialogs would open with both.
            queue->entries.answerLast(fail(Failure::network()));
            bloc->add(QueueV2ActionErrorDismissed{});
            auto* form = arriveModal(entries[0], std::nullopt, false);
            patients->searches.answerLast(QList<Patient>{});
            grab(form, QStringLiteral("checkin_form"));
            grab(arriveModal(entries[0], std::nullopt, true), QStringLiteral("checkin_error"));

            auto* idle = show(new NewPatientModalV2(bloc.get(), preferences, dark, {}, std::nullopt, &window));
            grab(idle, QStringLiteral("walkin_idle"));
            auto* invalid = show(new NewPatientModalV2(bloc.get(), preferences, dark, {}, std::nullopt, &window));
            tap(invalid->actions()->confirmButton());
            grab(invalid, QStringLiteral("walkin_invalid"));
            auto* busy = show(new NewPatientModalV2(bloc.get(), preferences, dark, {}, std::nullopt, &window));
            fillAndSubmit(busy);
            grab(busy, QStringLiteral("walkin_busy"));
            // Answered after the busy dialog is gone, so the error stays in the bloc and the next
            // dialog shows it from the start. That is how the error look is produced without
            // submitting again.
            bookings->creates.answerLast(fail(Failure::network()));
            grab(show(new NewPatientModalV2(bloc.get(), preferences, dark, {}, std::nullopt, &window)),
                 QStringLiteral("walkin_error"));
            bloc->add(QueueV2NewPatientErrorDismissed{});
        }
    }
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

} // namespace
} // namespace orv
