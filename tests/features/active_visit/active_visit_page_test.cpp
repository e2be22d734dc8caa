/*
 * Drives the active visit page as a user would, with clicks and the Escape key, and checks what it
 * shows, what it passes on and how it closes. The page tests script `patients` first, open the
 * page, let virtual time run until the load has ended, and then look up widgets in currentView().
 * Events added to `holder` change the visit state directly, while `closes` records the page's
 * requests to close, so a test can go on using the page after one. Page tests that loop delete the
 * old page and make a new holder in each pass, so no state carries over. The last test builds its
 * own windows and checks the layout of the page's views in light and dark, English and Arabic.
 */
#include "core/time/random_source.h"
#include "features/active_visit/presentation/pages/active_visit_windows_page.h"

#include "features/active_visit/active_visit_fakes.h"
#include "features/active_visit/visit_page_harness.h"
#include "features/prescribing/presentation/entry/prescription_bloc.h"
#include "features/active_visit/presentation/widgets/visit_top_bar.h"
#include "features/prescribing/scripted_repositories.h"
#include "features/medicine/domain/usecases/medicine_use_cases.h"

#include "core/contact/help_support_sheet.h"
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "core/widgets/end_visit_dialog.h"
#include "core/widgets/unsaved_work_dialog.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/shared_controls.h"
#include "core/widgets/visit_draft_registry.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;
using namespace test::visit;

// Gives null while the holder is in another state, such as loading or failed, so a caller has to
// check the pointer before reading through it.
const ActiveVisitLoaded* active_visit_page_bloc_state(const std::shared_ptr<ActiveVisitBloc>& holder)
{
    return holder->state().get<ActiveVisitLoaded>();
}

// Builds a route with a single path parameter, passed as text just as a router would hand it over.
// Without `extra` the std::any stays empty, which is how the tests below make a route that has no
// seed.
RouteState route(const char* name, const char* key, const char* value, std::any extra = {})
{
    RouteState r;
    r.name = QString::fromLatin1(name);
    r.pathParameters.insert(QString::fromLatin1(key), QString::fromLatin1(value));
    r.extra = std::move(extra);
    return r;
}

// The two routes get the patient from different places. The queue route carries only the entry id
// 57 in its path, so the patient has to come from the seed in `extra`; the history route carries
// the patient id itself and has neither entry nor seed. Arguments that cannot be completed come
// back empty instead of half filled.
TEST(ActiveVisitPageArgs, BothRoutesGiveTheirArguments)
{
    const auto active = activeVisitPageArgs(route("active-visit", "queueEntryId", "57", kSeed));
    ASSERT_TRUE(active);
    EXPECT_EQ(active->queueEntryId, 57);
    EXPECT_EQ(active->patientId, kPatient);
    EXPECT_FALSE(active->openedFromPatientVisits);
    EXPECT_EQ(active->seed, kSeed);

    const auto history = activeVisitPageArgs(route("patient-visits", "patientId", "12"));
    ASSERT_TRUE(history);
    EXPECT_FALSE(history->queueEntryId);
    EXPECT_EQ(history->patientId, 12);
    EXPECT_TRUE(history->openedFromPatientVisits);
    EXPECT_FALSE(history->seed);

    EXPECT_FALSE(activeVisitPageArgs(route("active-visit", "queueEntryId", "57")));   // no seed
    EXPECT_FALSE(activeVisitPageArgs(route("patient-visits", "patientId", "12x")));  // not an id
}

using ActiveVisitPageTest = VisitPageHarness;

// Walks through the two kinds of failed load. A network failure ends in the failed view with a
// retry button, while DOCTOR_REQUIRED ends in a loaded page built from the seed and marked
// `seeded`. Neither asks the page to close.
TEST_F(ActiveVisitPageTest, SkeletonThenFailedViewThenRetryWithTheSeed)
{
    // The answer is held back for one second of virtual time, which is what makes the skeleton
    // observable: the view can't change before time.advance(1s).
    patients->fileDelay = 1s;
    patients->fallback = fail(Failure::network());
    open(fromQueue());
    EXPECT_EQ(page->view(), QStringLiteral("skeleton"));
    time.advance(1s);
    ASSERT_EQ(page->view(), QStringLiteral("failed"));
    QStringList texts;
    for (const QLabel* l : page->currentView()->findChildren<QLabel*>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Couldn't load the patient file")));

    // Retry goes back through the skeleton with the seed, so a user refused the
    // patient file ("DOCTOR_REQUIRED") reaches the seeded page.
    patients->fallback = fail(failure("DOCTOR_REQUIRED"));
    auto* error = page->currentView()->findChild<Qv2ErrorState*>();
    ASSERT_NE(error, nullptr);
    // QTest clicks the centre of the button as it is placed at that moment, so pending layout work
    // of the new failed view has to run before the click.
    QApplication::processEvents();
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    EXPECT_EQ(page->view(), QStringLiteral("skeleton"));
    time.advance(1s);
    EXPECT_EQ(page->view(), QStringLiteral("loaded"));
    const auto* seeded = page->bloc().state().get<ActiveVisitLoaded>();
    ASSERT_TRUE(seeded);
    EXPECT_TRUE(seeded->seeded);
    EXPECT_TRUE(closes.isEmpty());
}

// Opens the page once per row, for combinations of the two rights, the way in and whether a visit
// is open, and checks which columns exist and whether End visit is missing, off or on.
TEST_F(ActiveVisitPageTest, ColumnsAndButtonsFollowRightsQueueEntryAndVisit)
{
    // The first four flags set up the pass and the last three are what the page should show.
    // `endVisit` says that the button exists and `endEnabled` that it reacts, so a button that is
    // off is `true, false`.
    struct Case {
        const char* name;
        bool canRead;
        bool canClose;
        bool fromQueue;
        bool openVisit;
        bool actions;
        bool endVisit;
        bool endEnabled;
    };
    // The expected values follow three rules. The actions column needs the profile right. End
    // visit needs that right and something to end, either a queue entry or an open visit. It is
    // enabled if the user may close visits or if no visit is open: the last row has a queue entry
    // without a visit, so the missing close right doesn't matter, while the sixth row differs only
    // in its open visit and is off.
    const Case cases[] = {
        {"queue entry with an open visit", true, true, true, true, true, true, true},
        {"queue entry, no visit", true, true, true, false, true, true, true},
        {"patient file with an open visit", true, true, false, true, true, true, true},
        {"patient file, no visit", true, true, false, false, true, false, false},
        {"without the profile right", false, true, true, true, false, false, false},
        // Closing a visit is "visit.close": without it End visit stays in view, off, with the reason.
        {"open visit without the close right", true, false, true, true, true, true, false},
        {"patient file without the close right", true, false, false, true, true, true, false},
        // Only taking the entry off the queue, as the queue itself lets anyone.
        {"queue entry, no visit, no close right", true, false, true, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList rights;
        if (c.canRead)
            rights << QStringLiteral("patient.read_profile");
        if (c.canClose)
            rights << QStringLiteral("visit.close");
        // The rights are saved before the page is opened, because the pass checks the page as it
        // is first built and never changes the rights under it.
        preferences->saveClinic({.id = 3, .permissions = rights});
        // The third argument of visit() marks the visit as closed, hence the negation: a row with
        // `openVisit` true passes false here.
        patients->files = {file({visit(1, kNine, !c.openVisit)})};
        // The page goes before its holder is replaced, so the old page is never left on screen
        // with a new holder behind it.
        delete page;
        holder = makeHolder();
        open(c.fromQueue ? fromQueue() : fromPatients());
        time.flush();
        ASSERT_EQ(page->view(), QStringLiteral("loaded"));
        QWidget* view = page->currentView();
        EXPECT_EQ(view->objectName(), QStringLiteral("visit-notes-scope-12"));
        EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("ActionsColumn")) != nullptr, c.actions);
        EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("PreviousVisitsReferenceSheet")) != nullptr, c.canRead);
        auto* end = view->findChild<Qv2Hover*>(QStringLiteral("endVisitButton"));
        EXPECT_NE(view->findChild<QWidget*>(QStringLiteral("WorkspaceColumn")), nullptr);
        // Has to be an ASSERT, since the lines below read through `end`. Rows that expect no
        // button have nothing more to check and move on to the next row.
        ASSERT_EQ(end != nullptr, c.endVisit);
        if (!end)
            continue;
        // The button is off by having no tap action, so hasTap() is what tells the two states
        // apart.
        EXPECT_EQ(end->hasTap(), c.endEnabled);
        auto* reason = view->findChild<QLabel*>(QStringLiteral("endVisitReason"));
        EXPECT_EQ(reason != nullptr, !c.endEnabled);
        // An End visit that is off explains itself twice, in a label and in the tooltip, with the
        // same text. Neither a click nor a direct call may open the dialog.
        if (!c.endEnabled) {
            EXPECT_EQ(reason->text(), QStringLiteral("Your role can't end visits. A clinic manager can grant it."));
            EXPECT_EQ(end->toolTip(), reason->text());
            QTest::mouseClick(end, Qt::LeftButton);
            QApplication::processEvents();
            EXPECT_EQ(endVisitDialog(), nullptr) << "nothing to confirm";
            // Calls the page without going through the button, which shows that endVisit() checks
            // the right itself. The result is ready at once because there is no dialog to wait
            // for.
            auto ended = page->endVisit();
            EXPECT_TRUE(ended.isReady());
            EXPECT_EQ(endVisitDialog(), nullptr) << "nor by a call";
        }
    }
}

TEST_F(ActiveVisitPageTest, OnlyTheLoadedTopBarCarriesTheHelpButtonAtItsEnd)
{
    // `adjust` changes the services handed to the page, so it has to be set before open(). The
    // virtual `time` serves as the timer source of the help sheet too.
    adjust = [this](ActiveVisitPageServices& s) {
        s.help = HelpSupportDeps{QStringLiteral("+9647700000000"), QStringLiteral("https://wa.me/"), nullptr, &time};
    };
    patients->files = {file({visit(1, kNine)})};
    open(fromQueue());
    time.flush();
    auto* bar = page->currentView()->findChild<VisitTopBar*>();
    ASSERT_NE(bar, nullptr);
    HelpSupportIconButton* help = bar->helpButton();
    ASSERT_NE(help, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(help->size(), QSize(40, 40));
    EXPECT_EQ(help->toolTip(), QStringLiteral("Help & Support"));
    // Against the end edge, inside the bar's 16 px margin.
    EXPECT_EQ(help->mapTo(bar, QPoint(help->width(), 0)).x(), bar->width() - 16);

    // The load-failed view's bar has only the way back.
    VisitTopBar failedBar(false, std::nullopt, [] {}, nullptr,
                          HelpSupportDeps{QStringLiteral("+9647700000000"), QString(), nullptr, &time});
    EXPECT_EQ(failedBar.helpButton(), nullptr);
}

// Once the application is quitting, the page closes its holder and no longer listens to the
// waiting count. The count going from 3 to 0 afterwards must neither replace the top bar nor
// change its text.
TEST_F(ActiveVisitPageTest, QuittingStopsThePageFollowingItsHolders)
{
    // The queue's page closes first when the window goes, sending a last count.
    patients->files = {file({visit(1, kNine)})};
    open(fromQueue());
    time.flush();
    queue->waiting.add(3);
    // Kept as a bare address and only compared later: a rebuilt bar would be another object, even
    // if it showed the same text.
    QWidget* bar = page->currentView()->findChild<VisitTopBar*>();
    // aboutToQuit is a private signal that code outside QCoreApplication can't emit, so it is
    // invoked by name. The direct connection runs its handlers within this call, and the holder
    // can be checked on the next line without an event loop.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
    EXPECT_TRUE(holder->isClosed());
    queue->waiting.add(0);
    EXPECT_EQ(page->currentView()->findChild<VisitTopBar*>(), bar);
    EXPECT_EQ(page->currentView()->findChild<WaitingCountPill*>()->text(), QStringLiteral("3 patients waiting"));
}

// The pill starts as a placeholder, since no count is known yet, and then shows each count that
// arrives until the window is closed.
TEST_F(ActiveVisitPageTest, TheWaitingPillFollowsTheCount)
{
    patients->files = {file({visit(1, kNine)})};
    open(fromQueue());
    time.flush();
    // Looks the pill up anew on each call, because a new count may replace the widget. A pointer
    // kept from before the change could then be stale.
    auto pill = [&] { return page->currentView()->findChild<WaitingCountPill*>(); };
    ASSERT_NE(pill(), nullptr);
    EXPECT_TRUE(pill()->placeholder());
    queue->waiting.add(12);
    EXPECT_EQ(pill()->text(), QStringLiteral("12 patients waiting"));
    queue->waiting.add(1);
    EXPECT_EQ(pill()->text(), QStringLiteral("1 patients waiting"));

    // A closed window's teardown can still move the count: nothing is built into it.
    WaitingCountPill* shown = pill();
    // Closing the window only hides it here; the page object lives on and can still be searched.
    // The count of 0 that follows must leave the same pill with its old text.
    page->window()->close();
    queue->waiting.add(0);
    EXPECT_EQ(pill(), shown);
    EXPECT_EQ(pill()->text(), QStringLiteral("1 patients waiting"));
}

// Visit 1 is open and visit 2 ended three days earlier. The button back to the current visit
// exists only while visit 2 is viewed, and it pulses only if motion is enabled.
TEST_F(ActiveVisitPageTest, CurrentVisitButtonBreathesAndReturnsFromAPastVisit)
{
    for (bool motion : {false, true}) {
        SCOPED_TRACE(motion);
        // Set before the page is opened, so that each widget of this pass is built under the same
        // setting.
        Motion::setEnabled(motion);
        delete page;
        page = nullptr;
        holder = makeHolder();
        patients->files = {file({visit(1, kNine), visit(2, kNine.addDays(-3), true)})};
        open(fromQueue());
        time.flush();
        EXPECT_EQ(page->currentView()->findChild<QWidget*>(QStringLiteral("currentVisitButton")), nullptr);
        // Selects the past visit through the holder instead of a click in the list, so the test
        // depends only on how the page reacts to the state.
        holder->add(ActiveVisitHistoryViewed{2});
        auto* button = page->currentView()->findChild<Qv2Hover*>(QStringLiteral("currentVisitButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("breathing").toBool(), motion);
        // Viewing a past visit hides End visit.
        EXPECT_EQ(page->currentView()->findChild<QWidget*>(QStringLiteral("endVisitButton")), nullptr);
        QApplication::processEvents();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(holder->state().get<ActiveVisitLoaded>()->selectedVisitId, 1);
        EXPECT_EQ(page->currentView()->findChild<QWidget*>(QStringLiteral("currentVisitButton")), nullptr);
    }
    // The setting is static and the last pass left it on, so it would otherwise reach the tests
    // that run afterwards in the same process.
    Motion::setEnabled(false);
}

// Two links join the page's bloc and the prescription bloc. One loads the prescription of
// whichever visit is selected, the other brings a saved prescription back into the page's state.
TEST_F(ActiveVisitPageTest, LinksSendEachChangeOnce)
{
    // Prescription 70 belongs to visit 1 and 71 to visit 2, so the loaded id tells which visit the
    // link asked for.
    prescriptions->list = QList<Prescription>{rx(70, 1, kNine), rx(71, 2, kNine.addDays(-3), true)};
    patients->files = {file({visit(1, kNine), visit(2, kNine.addDays(-3), true)})};
    open(fromQueue());
    time.flush();
    // Link 1: the loaded selection, then each new one, loads its prescription.
    ASSERT_FALSE(loadedRx.isEmpty());
    EXPECT_EQ(prescriptionBloc->state().prescription->id, 70);
    bloc.add(ActiveVisitHistoryViewed{2});
    EXPECT_EQ(prescriptionBloc->state().prescription->id, 71);
    bloc.add(ActiveVisitReturnedToCurrent{});
    EXPECT_EQ(prescriptionBloc->state().prescription->id, 70);
    // The tab event leaves visit 1 selected. An unchanged count shows that the link goes by the
    // selection; if it loaded on every event, switching tabs would load the prescription again.
    const qsizetype before = loadedRx.size();
    bloc.add(ActiveVisitTabChanged{VisitTab::note}); // same selection: nothing sent
    EXPECT_EQ(loadedRx.size(), before);

    // Link 2: a saved prescription lands in the page under its visit.
    prescriptionBloc->add(PrescriptionDraftSaved{kPatient, 1, rx(70, 1, kNine).lineItems});
    // Saving runs through the repository and the second link, so both virtual time and Qt's queue
    // are emptied before the page's state is read.
    time.flush();
    QApplication::processEvents();
    const auto* loaded = bloc.state().get<ActiveVisitLoaded>();
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->prescriptionsByVisit.contains(1));
}

// Escape stands for the back action. Without drafts the page closes at once with no result; with
// drafts it asks first, and leaving then reports whether a visit is still open.
TEST_F(ActiveVisitPageTest, BackAsksOnlyWithUnsavedWorkAndReturnsWhetherAVisitIsOpen)
{
    for (const bool openVisit : {true, false}) {
        SCOPED_TRACE(openVisit);
        patients->files = {file({visit(1, kNine, !openVisit)})};
        // Both passes count the closes from zero, and the sizes 1 and 2 below rely on that.
        closes.clear();
        delete page;
        page = nullptr;
        holder = makeHolder();
        open(fromQueue());
        time.flush();

        // No drafts: closes at once, without a result.
        QTest::keyClick(page, Qt::Key_Escape);
        ASSERT_EQ(closes.size(), 1);
        // `closes` holds optional booleans, so this checks that no result was given at all. It is
        // not the same as a result of false, which the end of the pass expects when no visit is
        // open.
        EXPECT_FALSE(closes.last());

        // The recorded close didn't destroy the page, so its drafts can be marked now.
        // Prescription is marked before Clinical, yet the message names Clinical first: the order
        // is that of the slots, not of the changes.
        page->drafts()->setDirty(VisitDraftSlot::prescription, true);
        page->drafts()->setDirty(VisitDraftSlot::clinical, true);
        QTest::keyClick(page, Qt::Key_Escape);
        ASSERT_NE(UnsavedWorkDialog::current(), nullptr);
        EXPECT_EQ(UnsavedWorkDialog::current()->message(),
                  QStringLiteral("You have unsaved work in Clinical, Prescription. If you leave now it will be lost."));
        QTest::mouseClick(UnsavedWorkDialog::current()->keepButton(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(closes.size(), 1);

        // A tap beside the dialog, on its barrier, keeps the page as Keep editing does.
        QTest::keyClick(page, Qt::Key_Escape);
        ASSERT_NE(UnsavedWorkDialog::current(), nullptr);
        // The barrier may be deleted along with the dialog, and QPointer then turns null instead
        // of dangling. The checks after the click accept both a deleted and a merely hidden
        // widget.
        QPointer<QWidget> barrier = UnsavedWorkDialog::current()->barrier();
        ASSERT_NE(barrier, nullptr);
        EXPECT_EQ(barrier->geometry(), page->window()->rect());
        // A point close to the corner of the window, away from the dialog, so that the barrier
        // gets the click.
        QTest::mouseClick(barrier, Qt::LeftButton, {}, QPoint(8, 8));
        QApplication::processEvents();
        EXPECT_TRUE(!UnsavedWorkDialog::current() || !UnsavedWorkDialog::current()->isVisible());
        EXPECT_TRUE(!barrier || !barrier->isVisible());
        EXPECT_EQ(closes.size(), 1);

        // Neither way of keeping the page cleared the drafts, so Escape asks a third time without
        // marking them again.
        QTest::keyClick(page, Qt::Key_Escape);
        QTest::mouseClick(UnsavedWorkDialog::current()->leaveButton(), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_EQ(closes.size(), 2);
        // Compared as an optional: in the second pass the result must be present and false, which
        // an empty optional would not match.
        EXPECT_EQ(closes.last(), std::optional<bool>(openVisit));
    }
}

// Picked files that wait or failed are lost with the page: leaving asks as
// it does for drafts; a file uploading runs to its end and asks nothing.
TEST_F(ActiveVisitPageTest, LeavingCountsFilesNotYetStoredLikeDrafts)
{
    using namespace std::chrono_literals;
    // The upload is set up by `fails` and `delay`; `dirty` is the expected outcome, both for the
    // attachments slot and for whether leaving asks.
    struct Case {
        const char* name;
        bool openVisit;
        bool fails;
        std::chrono::milliseconds delay;
        bool dirty;
    };
    // A file is unsaved work when nothing is carrying it to the server any more: it failed, or it
    // waits because there is no visit to attach it to. The last row has to stay last, because its
    // upload is finished after the loop through the holder of the final pass.
    const Case cases[] = {
        {"a failed upload", true, true, 0ms, true},
        {"queued while no visit is open", false, false, 0ms, true},
        {"stored", true, false, 0ms, false},
        {"still uploading", true, false, 500ms, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delete page;
        page = nullptr;
        closes.clear();
        patients->files = {file({visit(1, kNine, !c.openVisit)})};
        // Failures and delays are looked up by file name, so both must use the same "scan.png" as
        // the file added below.
        patients->failUploads = c.fails ? QSet<QString>{QStringLiteral("scan.png")} : QSet<QString>{};
        patients->uploadDelay = {{QStringLiteral("scan.png"), c.delay}};
        holder = makeHolder();
        open(fromQueue());
        time.flush();
        const QString path = QStringLiteral("/home/doc/scan.png");
        // The path also serves as the key of the pending file, and the removal further down uses
        // it to find the file again.
        holder->add(ActiveVisitAttachmentsAdded{{PendingAttachment{path, QStringLiteral("scan.png"), path, 10,
                                                                   AttachmentUploadStatus::queued}}});
        // Handles Qt events without moving virtual time, so the 500 ms upload of the last row is
        // still running when Escape is pressed.
        QApplication::processEvents();
        EXPECT_EQ(page->drafts()->isDirty(VisitDraftSlot::attachments), c.dirty);
        QTest::keyClick(page, Qt::Key_Escape);
        QApplication::processEvents();
        if (!c.dirty) {
            EXPECT_EQ(closes.size(), 1) << "nothing to lose: the page closes at once";
            continue;
        }
        ASSERT_NE(UnsavedWorkDialog::current(), nullptr);
        EXPECT_EQ(UnsavedWorkDialog::current()->message(),
                  QStringLiteral("You have unsaved work in Attachments. If you leave now it will be lost."));
        QTest::mouseClick(UnsavedWorkDialog::current()->keepButton(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_TRUE(closes.isEmpty());
        // Removing the file leaves nothing to lose.
        holder->add(ActiveVisitPendingAttachmentRemoved{path});
        QApplication::processEvents();
        EXPECT_FALSE(page->drafts()->isDirty(VisitDraftSlot::attachments));
    }
    // The upload still running lands while its page holder lives.
    time.advance(500ms);
}

// Confirming the dialog has one of two effects: an open visit is closed, or, if there is none, the
// queue entry is completed. Whether the page then closes depends only on how it was opened.
TEST_F(ActiveVisitPageTest, EndingAVisitClosesOrCompletesByHowThePageWasOpened)
{
    struct Case {
        const char* name;
        bool fromQueue;
        bool openVisit;
        bool closesVisit;
        bool completesEntry;
        bool pageCloses;
    };
    // In each row `closesVisit` equals `openVisit`, `completesEntry` is its opposite and
    // `pageCloses` equals `fromQueue`. The first row shows that ending an open visit from the
    // queue doesn't complete the entry separately.
    const Case cases[] = {
        {"queue entry and open visit", true, true, true, false, true},
        {"queue entry, no visit", true, false, false, true, true},
        {"open visit from the patient file", false, true, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delete page;
        page = nullptr;
        closes.clear();
        patients->closed.clear();
        queue->completed.clear();
        patients->files = {file({visit(1, kNine, !c.openVisit)})};
        holder = makeHolder();
        open(c.fromQueue ? fromQueue() : fromPatients());
        time.flush();
        QApplication::processEvents();
        auto* end = page->currentView()->findChild<Qv2Hover*>(QStringLiteral("endVisitButton"));
        ASSERT_NE(end, nullptr);
        QTest::mouseClick(end, Qt::LeftButton);
        QApplication::processEvents();
        EndVisitDialog* dialog = endVisitDialog();
        ASSERT_NE(dialog, nullptr);
        // The notice is part of the dialog only when no visit is open, where confirming completes
        // the queue entry and closes no visit. A missing box and a hidden one count the same.
        EXPECT_EQ(dialog->noticeBox() && dialog->noticeBox()->isVisibleTo(dialog), !c.openVisit);
        QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
        // Runs the real event loop for up to 3 seconds until the dialog has gone, since the steps
        // after the click are not finished when mouseClick returns.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !endVisitDialog(); }, 3000));
        QApplication::processEvents();
        EXPECT_EQ(patients->closed.size(), c.closesVisit ? 1 : 0);
        // As a std::vector: Qt 6.4 compares two empty QLists with memcmp on null pointers.
        EXPECT_EQ(std::vector<qint64>(queue->completed.cbegin(), queue->completed.cend()),
                  c.completesEntry ? std::vector<qint64>{57} : std::vector<qint64>{});
        EXPECT_EQ(closes.size(), c.pageCloses ? 1 : 0);
        if (!c.pageCloses) {
            // The page stays: the closed visit is shown as a past one, with no End visit.
            const auto* loaded = active_visit_page_bloc_state(holder);
            ASSERT_NE(loaded, nullptr);
            EXPECT_FALSE(loaded->currentVisitId);
            EXPECT_EQ(loaded->selectedVisitId, 1);
            EXPECT_EQ(page->currentView()->findChild<QWidget*>(QStringLiteral("endVisitButton")), nullptr);
        }
    }

    // A refused close keeps the dialog open with its message, and a second try succeeds.
    delete page;
    page = nullptr;
    closes.clear();
    patients->files = {file({visit(1, kNine)})};
    // The list holds a single failure, so the first attempt is refused and the second one goes
    // through.
    patients->closeFailures = {Failure::network()};
    holder = makeHolder();
    open(fromQueue());
    time.flush();
    QApplication::processEvents();
    QTest::mouseClick(page->currentView()->findChild<Qv2Hover*>(QStringLiteral("endVisitButton")), Qt::LeftButton);
    QApplication::processEvents();
    EndVisitDialog* dialog = endVisitDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->errorMessage().has_value(); }, 3000));
    EXPECT_TRUE(closes.isEmpty());
    // Uses the same dialog pointer as before: a refused close must leave the dialog alive with its
    // confirm button working, or there would be nothing to try again with.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !endVisitDialog(); }, 3000));
    QApplication::processEvents();
    EXPECT_EQ(closes.size(), 1);
}

// The language comes from the widget's locale, not from the application, and it sets the separator
// too: the Arabic list uses the Arabic comma. With no dirty slot there is no summary at all.
TEST(UnsavedDraftSummary, NamesTheDirtyTabsInSlotOrderInBothLanguages)
{
    for (const bool arabic : {false, true}) {
        QWidget w;
        w.setLocale(arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English));
        VisitDraftRegistry registry;
        EXPECT_FALSE(unsavedDraftSummary(&w, &registry));
        // Marked in the reverse of the expected order, so a summary that followed the order of the
        // changes would fail.
        registry.setDirty(VisitDraftSlot::prescription, true);
        registry.setDirty(VisitDraftSlot::clinical, true);
        EXPECT_EQ(unsavedDraftSummary(&w, &registry),
                  arabic ? QStringLiteral("السريري، الوصفة الطبية") : QStringLiteral("Clinical, Prescription"));
    }
}

} // namespace
} // namespace orv

namespace orv {
namespace {

// The page's views laid out whole in the four looks.
class ActiveVisitPageLooks : public ActiveVisitPageTest {};

// Goes through skeleton, loaded, past visit, unsaved dialog and failed view in each of the four
// looks, and runs the layout and accessibility checks on each one.
TEST_F(ActiveVisitPageLooks, EachViewLaysOutInTheFourLooks)
{
    // Grants every right these views depend on, so the columns and buttons are present and get
    // checked.
    preferences->saveClinic({.id = 3, .permissions = {QStringLiteral("patient.read_profile"), QStringLiteral("visit.read_notes"),
                                                      QStringLiteral("prescription.read"), QStringLiteral("visit.rename"),
                                                      QStringLiteral("visit.close")}});
    for (const bool dark : {false, true}) {
        for (const bool arabic : {false, true}) {
            const QLocale locale = arabic ? QLocale(QLocale::Arabic) : QLocale(QLocale::English);
            // The theme belongs to the whole application, so it is set before this pass builds its
            // widgets.
            AppTheme::apply(AppTheme::of(dark, locale), qApp);
            const QString look = QString::fromLatin1(dark ? "dark" : "light") + u'-' + QString::fromLatin1(arabic ? "ar" : "en");
            // Lets pending layout run first, as the checks read final positions. The label names
            // view and look, for example "visit-loaded_dark-ar", so a failure can be traced to its
            // pass.
            auto shot = [&](QWidget* w, const char* name) {
                QApplication::processEvents();
                test::expectSoundLayout(*w, QString::fromLatin1(name) + u'_' + look);
                test::expectEveryControlFound(*w, QString::fromLatin1(name) + u'_' + look);
            };
            QWidget window;
            window.setLocale(locale);
            window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            window.resize(1280, 760);
            auto* column = new QVBoxLayout(&window);
            column->setContentsMargins(0, 0, 0, 0);
            // Builds the page inside the window of this pass, with its direction, locale and
            // theme. A new holder and a new prescription bloc replace the previous ones, so the
            // failed view doesn't inherit the state of the loaded one.
            auto openIn = [&](ActiveVisitPageArgs args) {
                holder = makeHolder();
                auto rxRepo = std::make_shared<test::ScriptedPrescriptions>();
                auto medicine = std::make_shared<test::ScriptedMedicine>();
                prescriptionBloc = std::make_shared<PrescriptionBloc>(
                    std::make_shared<CreatePrescriptionUseCase>(rxRepo), std::make_shared<UpdatePrescriptionUseCase>(rxRepo),
                    std::make_shared<SignPrescriptionUseCase>(rxRepo), std::make_shared<RevokePrescriptionUseCase>(rxRepo),
                    std::make_shared<SendPrescriptionUseCase>(rxRepo), std::make_shared<GetPatientPrescriptionsUseCase>(rxRepo),
                    std::make_shared<CheckDrugInteractionsUseCase>(medicine), analytics, time, time, SecureRandom::instance());
                ActiveVisitPageServices services;
                services.close = [](std::optional<bool>) {};
                // Aliasing an empty shared_ptr gives a pointer that owns nothing. The clock and
                // the timer source are static instances, and an owning pointer would try to delete
                // them.
                services.clock = std::shared_ptr<Clock>(std::shared_ptr<void>(), &SystemClock::instance());
                services.timers = std::shared_ptr<TimerSource>(std::shared_ptr<void>(), &QtTimerSource::instance());
                auto* p = new ActiveVisitWindowsPage(std::move(args), holder, prescriptionBloc, std::move(services), dark,
                                                     &window);
                column->addWidget(p);
                window.show();
                return p;
            };
            patients->fileDelay = 1s;
            PatientFullProfile withPhone = file({visit(1, kNine), visit(2, kNine.addDays(-40), true)});
            withPhone.phone = QStringLiteral("+9647701234567");
            patients->files = {withPhone};
            auto* p = openIn(fromQueue());
            // Taken before time moves: the file is due after one second, so the page still shows
            // its skeleton.
            shot(&window, "visit-skeleton");
            time.advance(1s);
            queue->waiting.add(12);
            shot(&window, "visit-loaded");
            // A past visit on the Visit Note tab: the banner, the read-only body, Current Visit.
            holder->add(ActiveVisitHistoryViewed{2});
            holder->add(ActiveVisitTabChanged{VisitTab::note});
            shot(&window, "visit-past");
            holder->add(ActiveVisitReturnedToCurrent{});
            holder->add(ActiveVisitTabChanged{VisitTab::clinical});
            p->drafts()->setDirty(VisitDraftSlot::prescription, true);
            p->drafts()->setDirty(VisitDraftSlot::clinical, true);
            // Both drafts are dirty, so going back opens the question instead of closing. The
            // dialog is checked through its window and then rejected, so it is gone before the
            // page is deleted.
            p->requestBack();
            QApplication::processEvents();
            if (auto* d = UnsavedWorkDialog::current()) {
                shot(d->window(), "visit-unsaved-dialog");
                d->reject();
            }
            delete p;
            // `patients` is shared by all passes, so the delay is taken back and the file removed
            // here; the next pass sets both again at its start. With no file left, the fallback
            // answers with the failure.
            patients->fileDelay = 0ms;
            patients->fallback = fail(Failure::network());
            patients->files.clear();
            p = openIn(fromPatients());
            time.flush();
            shot(&window, "visit-failed");
            delete p;
        }
    }
    // Puts the application's light English theme back, because the last pass leaves it dark and
    // Arabic.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

} // namespace
} // namespace orv
