/*
 * Drives the queue page as a real widget in a shown window, over a real bloc whose queue, patients
 * and bookings are scripted doubles and whose clock is moved by hand. A test pushes a list, an
 * error or a connection status into the queue double, lets settle() run the pending events, and
 * then reads the page's cards, labels and dialogs. In the other direction a click or
 * handleAction() leaves a recorded line in a double, which the test may answer, or a string in the
 * fixture's lists of navigations and flows. The page must exist before a list is pushed, and
 * settle() must run before rebuilt widgets are looked at. Motion and the overlay timer source are
 * process-wide, so the fixture sets them for each test and puts them back. The remaining tests
 * check pure rules: drop index, upload messages and dropdown height.
 */
#include "features/queue/presentation/pages/queue_page_body_v2.h"
#include "features/queue/presentation/pages/queue_windows_page_v2.h"

#include "features/patients/presentation/entry/patient_attachment_upload_cubit.h"
#include "features/patients/presentation/entry/document_picker.h"
#include "features/queue/presentation/state/queue_v2_bloc.h"
#include "features/queue/presentation/widgets/arrive_retry_dialog.h"
#include "features/queue/presentation/widgets/queue_arrive_existing_modal_v2.h"
#include "features/queue/presentation/widgets/queue_money_modals_v2.h"
#include "features/queue/presentation/widgets/queue_new_patient_modal_v2.h"
#include "features/queue/presentation/widgets/queue_search_field_v2.h"
#include "features/queue/queue_bloc_doubles.h"

#include "core/contact/contact_call_modal.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/preference_store.h"
#include "core/services/clinic_preferences_service.h"
#include "core/theme/app_theme.h"
#include "core/util/iraqi_phone.h"
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/end_visit_dialog.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/responsive_modal.h"
#include "core/widgets/shared_controls.h"
#include "support/virtual_time.h"

#include "support/accessibility_sweep.h"
#include "support/layout_check.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

// Builds an entry from little input. An order of 0 means "use the id", so entries listed by rising
// id are already in call order, and an explicit call order of 0 cannot be asked for. The arrival
// time is left unset; tests about waiting set it themselves.
QueueEntry entry(qint64 id, QueueEntryState state, std::optional<qint64> patient = std::nullopt, qint64 order = 0)
{
    QueueEntry e;
    e.id = id;
    e.state = state;
    e.patientId = patient;
    e.clinicId = 3;
    e.fullName = QStringLiteral("Patient %1").arg(id);
    e.phone = QStringLiteral("07701234567");
    e.gender = QStringLiteral("female");
    e.callOrder = order ? order : id;
    e.createdAt = QDateTime(QDate(2026, 1, 1), QTime(8, 30), Qt::UTC);
    return e;
}

// A picker whose outcome the test sets through its public fields. Calls are counted before the
// outcome is chosen, so a failing call counts too.
class FailingPicker final : public DocumentPicker {
public:
    QCoro::Task<QList<PickedDocument>> pickDocuments(QWidget*) override
    {
        ++picks;
        // The co_return below makes this body a coroutine, so the exception is kept in the task
        // and comes out where the task is awaited, not at the call itself.
        if (fail)
            throw std::runtime_error("no dialog");
        co_return picked;
    }
    int picks = 0;
    bool fail = false;
    QList<PickedDocument> picked;
};

// The page over a real holder whose store and answers the test scripts.
class QueuePageTest : public ::testing::Test {
protected:
    // Without motion, animated values take their end state at once, so tests can read them right
    // after an event. Tests about the animation switch motion on for a moment.
    void SetUp() override
    {
        Motion::setEnabled(false);
        TransientOverlay::setTimerSource(&time);
        // The clinic id matches the clinicId that entry() gives, so this fee is the one the
        // payment dialog starts from: 15000 for an unpaid entry, 0 for one that has paid 15000.
        preferences->saveClinic({.id = 3, .defaultVisitFee = 15000});
        window.resize(1200, 900);
        window.show();
    }
    // The page goes first, while the virtual timer source is still in place. A test that opened no
    // page has a null pointer here, and deleting that does nothing.
    void TearDown() override
    {
        delete page;
        TransientOverlay::setTimerSource(nullptr);
        Motion::setEnabled(true);
    }
    // Gives a page its dependencies, with every outside effect led to a double or a recorder. Each
    // call makes a new set, so a page opened later in the same test gets its own bloc while it
    // shares the queue, patients and clock with the one before.
    QueuePageDeps deps()
    {
        QueuePageDeps d;
        // The page owns the bloc through the shared pointer; the fixture keeps a bare pointer to
        // the latest one for reading its state. That pointer is set only when the page calls this
        // factory, and must not be used once the page is gone.
        d.bloc = [this] {
            auto made = std::shared_ptr<QueueV2Bloc>(
                test::makeScriptedBloc(queue, patients, bookings, std::make_shared<test::CapturingAnalytics>(), time)
                    .release());
            bloc = made.get();
            return made;
        };
        d.uploads = [this] {
            return std::make_shared<PatientAttachmentUploadCubit>(
                std::shared_ptr<UploadPatientAttachmentUseCase>(std::make_shared<UploadPatientAttachmentUseCase>(patients)));
        };
        d.preferences = preferences;
        d.search = std::make_shared<SearchPatientsUseCase>(patients);
        d.picker = picker;
        // The clock is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; a normal one would try to free memory it does not own.
        d.clock = std::shared_ptr<const Clock>(&time, [](const Clock*) {});
        d.timers = &time;
        d.help.timers = &time;
        d.contact.timers = &time;
        d.navigation.push = [this](const QString& location, std::any) { pushed << location; };
        d.navigation.go = [this](const QString& location) { went << location; };
        const auto record = [this](const char* name) {
            return [this, name](QWidget*, std::optional<qint64> patient) -> QCoro::Task<> {
                flows << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(patient ? *patient : -1);
                co_return;
            };
        };
        d.promptCheckIn = record("prompt");
        d.checkInSheet = record("sheet");
        d.recordSheet = record("record");
        return d;
    }
    // Shows a page and then pushes the first list into it. An earlier page is not deleted here, so
    // a test that opens a second one must delete the first itself, or both stay in the window.
    QueueWindowsPageV2* open(QList<QueueEntry> entries, bool reachedEnd = true)
    {
        page = new QueueWindowsPageV2(false, deps(), &window);
        page->setGeometry(window.rect());
        page->show();
        // With reachedEnd false the push carries 100 as its second argument instead of the
        // default, more than the 30 entries the paging test sends, so there is still something
        // left to load.
        if (reachedEnd)
            queue->push(std::move(entries));
        else
            queue->push(std::move(entries), 100);
        settle();
        return page;
    }
    // std::get throws when the bloc is in another state, such as loading, error or forbidden, so
    // this may be called only after a list has arrived.
    const QueueV2Loaded& loaded() const { return std::get<QueueV2Loaded>(bloc->state()); }
    // Gives the numbers in the order of the built cards. Cards in a closed completed group, or far
    // outside the view, are not built and so do not appear.
    QList<int> numbers() const
    {
        QList<int> out;
        for (QueueCardV2* card : page->body()->cards())
            out << card->number();
        return out;
    }
    // Finds a T inside the modal now open on the window. It gives null both when no modal is open
    // and when the open one holds something else, so one check covers "open" and "the right one".
    template <typename T>
    T* modal() const
    {
        ResponsiveModal* m = ResponsiveModal::current(&window);
        return m ? m->findChild<T*>() : nullptr;
    }
    // Events, then the widgets that were let go.
    static void settle()
    {
        // Plain event processing can leave deleteLater() deletions waiting when no event loop is
        // running, so they are sent explicitly. Without that, replaced widgets could still turn up
        // in findChild() and findChildren().
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Clicks near the top left corner instead of the centre, so the target must be at least 6
    // pixels wide and high and take clicks there.
    static void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

    // Starts at 09:00, half an hour after the creation time entry() sets. It is the first member
    // and so the last destroyed, which matters because the pages, the bloc and the overlays are
    // given bare pointers to it.
    test::VirtualTime time{QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC)};
    MemoryPreferenceStore store;
    std::shared_ptr<ClinicPreferencesService> preferences = std::make_shared<ClinicPreferencesService>(store);
    std::shared_ptr<test::ScriptedQueue> queue = std::make_shared<test::ScriptedQueue>();
    std::shared_ptr<test::ScriptedPatients> patients = std::make_shared<test::ScriptedPatients>();
    std::shared_ptr<test::ScriptedBookings> bookings = std::make_shared<test::ScriptedBookings>();
    std::shared_ptr<FailingPicker> picker = std::make_shared<FailingPicker>();
    QueueV2Bloc* bloc = nullptr;
    // Parent of every page and modal. It is declared after the doubles, so it and any children
    // left in it are destroyed before them.
    QWidget window;
    QueueWindowsPageV2* page = nullptr;
    QStringList pushed, went, flows;
};

// Numbers do not start again in each group: with the doctor 1 and 2, waiting 3 to 5, completed 6
// and 7.
TEST_F(QueuePageTest, GroupsNumberOnAcrossWithDoctorWaitingAndCompleted)
{
    open({entry(1, QueueEntryState::inProgress, 11), entry(2, QueueEntryState::inProgress, 12),
          entry(3, QueueEntryState::waiting, 13), entry(4, QueueEntryState::waiting, 14),
          entry(5, QueueEntryState::present, 15), entry(6, QueueEntryState::done, 16),
          entry(7, QueueEntryState::done, 17)});
    // Completed cards show only once their header is opened; the header
    // stays and its chevron turns down (at once, without motion).
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3, 4, 5}));
    Qv2Hover* header = page->body()->completedHeader();
    ASSERT_TRUE(header);
    EXPECT_EQ(page->body()->chevronTurn(), 0);
    tap(header);
    settle();
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(page->body()->completedHeader(), header);
    EXPECT_EQ(page->body()->chevronTurn(), 1);
    // With motion it turns over its 150 ms on the way back.
    Motion::setEnabled(true);
    tap(header);
    settle();
    EXPECT_EQ(numbers(), (QList<int>{1, 2, 3, 4, 5}));
    // Without motion the turn would already be back at 0 here; a value above 0 shows that it is
    // still on its way although the cards have gone.
    EXPECT_GT(page->body()->chevronTurn(), 0);
    Motion::setEnabled(false);
    tap(header);
    settle();
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("7 patient(s)"));
    // Entry 5 is present, not waiting, and still belongs to the waiting group, so the group has
    // three cards: 3, 4 and 5.
    EXPECT_EQ(page->body()->waitingCards().size(), 3);
}

// The minute moves the wait on in place: the cards stay, and look as ones
// built at that minute.
TEST_F(QueuePageTest, WaitLabelsMoveOnAQuietQueue)
{
    QueueEntry waiting = entry(1, QueueEntryState::waiting, 11);
    // The half minute shows when the label moves. After 59 seconds the wait is 20:29 but the label
    // still says 19; at 60 seconds the page's minute comes and it says 20. The label follows the
    // page's tick, not the moment at which the wait itself passes 20 minutes.
    waiting.arrivedAt = time.now().addSecs(-(19 * 60 + 30));
    QueueEntry active = entry(2, QueueEntryState::inProgress, 12);
    active.arrivedAt = time.now().addSecs(-(9 * 60 + 30));
    // Replaces the page with a new one at the current virtual time. The cards returned by an
    // earlier call are deleted with their page, so their pointers must not be used afterwards.
    const auto openCards = [&](bool dark) {
        delete page;
        page = new QueueWindowsPageV2(dark, deps(), &window);
        page->setGeometry(window.rect());
        page->show();
        queue->push({waiting, active});
        settle();
        return page->body()->cards();
    };
    for (bool dark : {false, true}) {
        const QList<QueueCardV2*> built = openCards(dark);
        ASSERT_EQ(built.size(), 2);
        // Looks a card up by its entry, since the entry with the doctor comes before the waiting
        // one on the page. The result is dereferenced unchecked, so the id must be one of the two
        // pushed.
        const auto card = [&](qint64 id) {
            return *std::find_if(built.begin(), built.end(), [id](QueueCardV2* c) { return c->entry().id == id; });
        };
        EXPECT_EQ(card(1)->timeText(), QStringLiteral("Waited 19 minutes"));
        EXPECT_EQ(card(1)->tone(), QueueWaitTone::neutral);
        // No state arrives; the page's minute still moves the cards on.
        const auto tick = [&](std::chrono::seconds by) {
            time.advance(by);
            settle();
            return page->body()->cards() == built;
        };
        ASSERT_TRUE(tick(std::chrono::seconds(59)));
        EXPECT_EQ(card(1)->timeText(), QStringLiteral("Waited 19 minutes"));
        ASSERT_TRUE(tick(std::chrono::seconds(1)));
        EXPECT_EQ(card(1)->timeText(), QStringLiteral("Waited 20 minutes"));
        EXPECT_EQ(card(1)->tone(), QueueWaitTone::amber);
        EXPECT_EQ(card(2)->timeText(), QStringLiteral("Elapsed 10 minutes"));
        // The total is now 11 minutes: the waiting entry stands at 30:30 and turns red, and the
        // one with the doctor at 20:30 and turns amber.
        ASSERT_TRUE(tick(std::chrono::minutes(10)));
        EXPECT_EQ(card(1)->timeText(), QStringLiteral("Waited 30 minutes"));
        EXPECT_EQ(card(1)->tone(), QueueWaitTone::red);
        EXPECT_EQ(card(2)->tone(), QueueWaitTone::amber);

        // The pictures must be taken now, because opening the fresh page deletes these cards. The
        // clock does not move in between, so both sets show the same minute.
        QList<QImage> kept;
        for (QueueCardV2* c : built)
            kept << c->grab().toImage();
        const QList<QueueCardV2*> fresh = openCards(dark);
        ASSERT_EQ(fresh.size(), kept.size());
        for (int i = 0; i < kept.size(); ++i)
            EXPECT_TRUE(fresh.at(i)->grab().toImage() == kept.at(i)) << (dark ? "dark" : "light") << ", card " << i + 1;
        // The clock has moved on 11 minutes in this pass, so the arrivals are set again from the
        // new time; the dark pass then starts from the same 19:30 and 9:30.
        waiting.arrivedAt = time.now().addSecs(-(19 * 60 + 30));
        active.arrivedAt = time.now().addSecs(-(9 * 60 + 30));
    }
}

// The single empty view stands for a day with no entries at all. One completed entry is enough to
// replace it with the groups, where the two open groups each say that they are empty.
TEST_F(QueuePageTest, AnEmptyDayAndADayOfOnlyCompletedEntries)
{
    open({});
    EXPECT_TRUE(page->body()->findChild<QueueEmptyStateV2*>());
    EXPECT_TRUE(page->body()->cards().isEmpty());
    queue->push({entry(6, QueueEntryState::done, 16)});
    settle();
    EXPECT_FALSE(page->body()->findChild<QueueEmptyStateV2*>());
    const QStringList shown = page->body()->shownTexts();
    EXPECT_TRUE(shown.contains(QStringLiteral("No patients with doctor")));
    EXPECT_TRUE(shown.contains(QStringLiteral("No patients waiting")));
    EXPECT_TRUE(page->body()->completedHeader());
}

TEST_F(QueuePageTest, TheCompletedHeaderLeavesItsChevronClearInBothDirections)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        window.setLayoutDirection(direction);
        // open() does not remove the previous page, so it is deleted here; in the first round the
        // pointer is still null.
        delete page;
        open({entry(6, QueueEntryState::done, 16)});
        Qv2Hover* header = page->body()->completedHeader();
        ASSERT_TRUE(header);
        // The start edge is the left one in a left-to-right layout and the right one in a
        // right-to-left layout, so the title is measured from a different side in each round.
        const QRect title = header->findChild<QLabel*>(QStringLiteral("queueCompletedTitle"))->geometry();
        // The chevron takes the 8 + 16 pixels at the start edge.
        if (direction == Qt::RightToLeft)
            EXPECT_LE(title.right(), header->width() - 24);
        else
            EXPECT_GE(title.left(), 24);
    }
    window.setLayoutDirection(Qt::LeftToRight);
}

TEST_F(QueuePageTest, BodyFollowsLoadingErrorAndRetry)
{
    // Built by hand instead of through open(), because the state before the first answer is what
    // is looked at: skeleton cards, and no count yet.
    page = new QueueWindowsPageV2(false, deps(), &window);
    page->show();
    EXPECT_EQ(page->body()->findChildren<QueueSkeletonCardV2*>().size(), QueuePageBodyV2::kSkeletonCount);
    EXPECT_FALSE(page->countLabel());
    queue->pushError(std::make_exception_ptr(std::runtime_error("down")));
    settle();
    Qv2ErrorState* error = page->body()->errorState();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->titleLabel()->text(), QStringLiteral("Couldn't load the queue"));
    // Retrying must start a new watch on the queue. The number is read just before the click, so
    // watches started while the page opened do not count.
    const int watches = queue->watches;
    tap(error->retryButton());
    settle();
    EXPECT_GT(queue->watches, watches);
}

// The list stays while the live channel is away, and says so.
TEST_F(QueuePageTest, TheTopBarSaysWhileTheLiveQueueReconnects)
{
    open({});
    EXPECT_FALSE(page->reconnectingLabel());
    queue->push({}, -1, QueueConnectionStatus::reconnecting);
    settle();
    ASSERT_TRUE(page->reconnectingLabel());
    EXPECT_EQ(page->reconnectingLabel()->text(), QStringLiteral("No connection to the live queue. Reconnecting…"));
    // A push without a status carries the default one, and that takes the notice away again.
    queue->push({});
    settle();
    EXPECT_FALSE(page->reconnectingLabel());
}

// Cards are compared by address: an entry that did not change keeps its widget, while a changed
// payment gives its entry a new one.
TEST_F(QueuePageTest, AFrameChangingOneEntryKeepsTheOtherCards)
{
    open({entry(1, QueueEntryState::waiting, 11), entry(2, QueueEntryState::waiting, 12)});
    const QList<QueueCardV2*> before = page->body()->cards();
    ASSERT_EQ(before.size(), 2);
    QueueEntry paid = entry(2, QueueEntryState::waiting, 12);
    paid.payment = Payment{15000, 0, PaymentMethod::cash};
    queue->push({entry(1, QueueEntryState::waiting, 11), paid});
    settle();
    const QList<QueueCardV2*> after = page->body()->cards();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0], before[0]);
    // The old card may already be deleted, so its pointer is only compared and not dereferenced.
    EXPECT_NE(after[1], before[1]);
    EXPECT_TRUE(after[1]->pillTexts().contains(QStringLiteral("Paid")));
}

// A new name or phone changes no more than the texts: the card stays, and
// looks as one built for the renamed entry, in every look.
TEST_F(QueuePageTest, ARenamedEntryKeepsItsCardLookingAsAFreshOne)
{
    // Gives the same four entries with old or new texts, one for each kind of card. Ids, states
    // and patients stay equal, so the texts are the sole difference between the two lists.
    const auto day = [](bool renamed) {
        QList<QueueEntry> out{entry(1, QueueEntryState::inProgress, 11), entry(2, QueueEntryState::waiting, 12),
                              entry(3, QueueEntryState::pending), entry(4, QueueEntryState::done, 14)};
        if (renamed) {
            // Every name, and every second phone.
            for (QueueEntry& e : out) {
                e.fullName = QStringLiteral("Zainab Abdul-Karim Al-Hashimi %1").arg(e.id);
                if (e.id % 2 == 0)
                    e.phone = QStringLiteral("07809876543");
            }
        }
        return out;
    };
    // Opens a new page and also unfolds the completed group; otherwise the fourth card would not
    // be built and could not be compared.
    const auto openExpanded = [&](QList<QueueEntry> entries, bool dark) {
        delete page;
        page = new QueueWindowsPageV2(dark, deps(), &window);
        page->setGeometry(window.rect());
        page->show();
        queue->push(std::move(entries));
        settle();
        tap(page->body()->completedHeader());
        settle();
    };
    const auto shots = [this] {
        QList<QImage> out;
        for (QueueCardV2* card : page->body()->cards())
            out << card->grab().toImage();
        return out;
    };
    for (bool dark : {false, true}) {
        for (bool arabic : {false, true}) {
            const QString look = QStringLiteral("%1 %2").arg(arabic ? QStringLiteral("ar") : QStringLiteral("en"),
                                                            dark ? QStringLiteral("dark") : QStringLiteral("light"));
            const QLocale locale(arabic ? QLocale::Arabic : QLocale::English);
            // The theme, locale and direction are set before the page is made, so the kept cards
            // and the fresh ones are built under the same look.
            AppTheme::apply(AppTheme::of(dark, locale), qApp);
            window.setLocale(locale);
            window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            openExpanded(day(false), dark);
            const QList<QueueCardV2*> before = page->body()->cards();
            ASSERT_EQ(before.size(), 4) << qPrintable(look);
            queue->push(day(true));
            settle();
            // Equal lists of pointers mean that no card was replaced or moved by the renaming.
            ASSERT_EQ(page->body()->cards(), before) << qPrintable(look);
            for (QueueCardV2* card : before) {
                // Works because ids 1 to 4 are listed in group order, so the card with number n
                // belongs to the element at n - 1.
                const QueueEntry renamed = day(true).at(card->number() - 1);
                EXPECT_EQ(card->entry().fullName, renamed.fullName) << qPrintable(look);
                EXPECT_EQ(card->nameLabel()->text(), renamed.fullName) << qPrintable(look);
                EXPECT_EQ(card->phoneLabel()->text(), LocalizedPhoneDisplay::toLocalizedPhone(renamed.phone, locale))
                    << qPrintable(look);
            }
            // Taken before the next page is opened, since that deletes the cards in the picture.
            const QList<QImage> kept = shots();
            openExpanded(day(true), dark);
            const QList<QImage> fresh = shots();
            ASSERT_EQ(fresh.size(), kept.size()) << qPrintable(look);
            for (int i = 0; i < kept.size(); ++i)
                EXPECT_TRUE(kept.at(i) == fresh.at(i)) << qPrintable(look) << ", card " << i + 1;
        }
    }
    // The theme belongs to the whole application and would otherwise carry over from the last
    // look, Arabic and dark, into later tests.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

// Calls handleAction() directly with the test's own entries, one action after another on the same
// page. Each step must close what it opened, or the next check could find the dialog of the step
// before.
TEST_F(QueuePageTest, EveryCardActionReachesItsDialogFlowOrEvent)
{
    QueueEntry booked = entry(1, QueueEntryState::pending);
    QueueEntry linked = entry(2, QueueEntryState::pending, 12);
    QueueEntry waiting = entry(3, QueueEntryState::waiting, 13);
    waiting.payment = Payment{15000, 0, PaymentMethod::cash};
    QueueEntry active = entry(4, QueueEntryState::inProgress, 14);
    open({booked, linked, waiting, active});
    // Deletes the modal at once instead of closing it, so it is gone before the next action
    // without a settle().
    const auto closeModal = [this] {
        if (auto* m = ResponsiveModal::current(&window))
            delete m;
    };

    page->handleAction(QueueCardActionV2::arrive, booked);
    EXPECT_TRUE(modal<QueueArriveExistingModalV2>()) << "no patient: the check-in modal";
    closeModal();

    // With a patient known there is no dialog: the arrival is sent at once, recorded as entry id
    // and then patient id.
    page->handleAction(QueueCardActionV2::arrive, linked);
    EXPECT_EQ(queue->entries.lines().last(), QStringLiteral("arrive 2 12"));
    // The arrival is completed in two steps, the answer to the command and then a list in which
    // the entry is waiting. After both, the prompt for patient 12 has been started.
    QueueEntry arrived = linked;
    arrived.state = QueueEntryState::waiting;
    queue->entries.answerLast(arrived);
    queue->push({booked, arrived, waiting, active});
    settle();
    EXPECT_EQ(flows.last(), QStringLiteral("prompt 12"));

    page->handleAction(QueueCardActionV2::pay, waiting);
    auto* pay = modal<PaymentModalV2>();
    ASSERT_TRUE(pay);
    // Paid in full already: the clinic's fee less what was paid.
    EXPECT_EQ(pay->form()->amountField()->text(), QStringLiteral("0"));
    ASSERT_TRUE(pay->form()->paidLine());
    EXPECT_EQ(pay->form()->paidLine()->text(), QStringLiteral("Already paid: 15,000"));
    closeModal();

    page->handleAction(QueueCardActionV2::startVisit, waiting);
    EXPECT_EQ(queue->entries.lines().last(), QStringLiteral("call 3"));
    queue->entries.answerLast(waiting);

    // The three entries lead to different places: the one with the doctor by its entry id (4), the
    // waiting one by its patient id (13), and the booked one, having no patient, to nowhere. Three
    // actions therefore leave two locations.
    page->handleAction(QueueCardActionV2::viewVisit, active);
    page->handleAction(QueueCardActionV2::viewVisit, waiting);
    page->handleAction(QueueCardActionV2::viewVisit, booked);
    EXPECT_EQ(pushed, (QStringList{QStringLiteral("/active-visit/4"), QStringLiteral("/patient-visits/13")}));

    page->handleAction(QueueCardActionV2::call, waiting);
    EXPECT_TRUE(window.findChild<ContactCallModal*>());
    closeModal();

    page->handleAction(QueueCardActionV2::remove, waiting);
    EXPECT_TRUE(modal<RemoveModalV2>());
    closeModal();

    page->handleAction(QueueCardActionV2::refund, waiting);
    EXPECT_TRUE(modal<RefundModalV2>());
    closeModal();

    // Forgets the "prompt 12" from the arrival above, so the whole list can be compared. The
    // booked entry has no patient and adds nothing, which leaves two flows from three actions.
    flows.clear();
    page->handleAction(QueueCardActionV2::recordVitals, waiting);
    page->handleAction(QueueCardActionV2::recordVitals, booked);
    page->handleAction(QueueCardActionV2::checkIn, waiting);
    EXPECT_EQ(flows, (QStringList{QStringLiteral("record 13"), QStringLiteral("sheet 13")}));

    page->handleAction(QueueCardActionV2::uploadDocument, booked);
    EXPECT_EQ(picker->picks, 0) << "no patient: no picker";
    // From here the picker throws. The call is still counted, and the failure must end in a
    // message to the user.
    picker->fail = true;
    page->handleAction(QueueCardActionV2::uploadDocument, waiting);
    EXPECT_EQ(picker->picks, 1);
    ASSERT_TRUE(AppSnackbar::current());
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Couldn't open the picker. Please try again."));

    page->handleAction(QueueCardActionV2::endVisit, active);
    settle();
    auto* dialog = window.findChild<EndVisitDialog*>();
    ASSERT_TRUE(dialog);
    dialog->reject();
}

TEST_F(QueuePageTest, AWalkInThatGetsCheckedInEndsInThePaymentDialog)
{
    open({entry(1, QueueEntryState::waiting, 11)});
    page->showNewPatientModal();
    auto* walkIn = modal<NewPatientModalV2>();
    ASSERT_TRUE(walkIn);
    // The continuation after the dialog's own outcome.
    QueueEntry created = entry(9, QueueEntryState::waiting, 19);
    delete ResponsiveModal::current(&window);
    // Entry 9 and patient 19 are those of the entry made above. Nobody presses retry: the next
    // list shows the entry as waiting, and this alone carries the page on to the prompt and then
    // to the payment.
    page->showArriveRetryDialog({9, 19, std::nullopt});
    auto* retry = modal<ArriveRetryDialog>();
    ASSERT_TRUE(retry);
    queue->push({entry(1, QueueEntryState::waiting, 11), created});
    settle();
    EXPECT_EQ(flows.last(), QStringLiteral("prompt 19"));
    auto* pay = modal<PaymentModalV2>();
    ASSERT_TRUE(pay) << "a checked-in walk-in goes on to its payment";
    // Nothing has been paid yet, so the field holds the clinic's whole fee as saved in SetUp().
    EXPECT_EQ(pay->form()->amountField()->text(), QStringLiteral("15000"));
}

TEST_F(QueuePageTest, EachNewActionErrorGivesOneToastThenIsDismissed)
{
    open({entry(1, QueueEntryState::waiting, 11), entry(2, QueueEntryState::waiting, 12)});
    int toasts = 0;
    for (qint64 id : {1, 2}) {
        // The patient ids 11 and 12 repeat those of the opened list, so the action is for an entry
        // the page really shows.
        page->handleAction(QueueCardActionV2::startVisit, entry(id, QueueEntryState::waiting, 10 + id));
        queue->entries.answerLast(fail(Failure::network()));
        settle();
        ASSERT_TRUE(AppSnackbar::current());
        EXPECT_EQ(AppSnackbar::current()->variant(), AppSnackbarVariant::error);
        ++toasts;
        delete AppSnackbar::current();
        // The dismissal clears it in the state; the same kind again is new.
        EXPECT_FALSE(loaded().actionError);
        // Brings a new frame with the same entries. An error left in the state would show its
        // message a second time here.
        queue->push({entry(1, QueueEntryState::waiting, 11), entry(2, QueueEntryState::waiting, 12)});
        settle();
        EXPECT_FALSE(AppSnackbar::current()) << "an unchanged state shows nothing";
    }
    EXPECT_EQ(toasts, 2);
}

TEST_F(QueuePageTest, TheAccessDialogShowsOncePerEntryAndLeadsToTheClinicPicker)
{
    open({entry(1, QueueEntryState::waiting, 11)});
    // The status decides, not the list: although an entry comes with it, the bloc leaves the
    // loaded state, so loaded() must not be used from here on.
    queue->push({entry(1, QueueEntryState::waiting, 11)}, -1, QueueConnectionStatus::forbidden);
    settle();
    ASSERT_TRUE(std::holds_alternative<QueueV2ClinicForbidden>(bloc->state()));
    // Searched by object name over the whole window, so a second dialog for the same refusal would
    // be counted too.
    QList<QWidget*> dialogs = window.findChildren<QWidget*>(QStringLiteral("QueueClinicForbiddenDialog"));
    ASSERT_EQ(dialogs.size(), 1);
    // Neither Escape nor the barrier closes it; it stays on the window.
    QTest::keyClick(dialogs[0], Qt::Key_Escape);
    QTest::mouseClick(dialogs[0], Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(ResponsiveModal::current(&window));
    EXPECT_EQ(dialogs[0]->window(), window.window());
    tap(dialogs[0]->findChild<QWidget*>(QStringLiteral("queueChooseClinic")));
    // The picker is reached through go and not push, which the two separate lists make visible.
    EXPECT_EQ(went, QStringList{QStringLiteral("/clinic-picker")});
    settle();
    EXPECT_FALSE(ResponsiveModal::current(&window));
}

TEST_F(QueuePageTest, NearTheEndOfTheListTheNextPageIsAsked)
{
    QList<QueueEntry> many;
    for (int i = 1; i <= 30; ++i)
        many << entry(i, QueueEntryState::waiting, 100 + i);
    open(many, false);
    QScrollBar* bar = page->body()->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(queue->voids.size(), 0);
    // This stops 50 pixels short of the point where one visible height is left, so nothing may be
    // asked yet.
    bar->setValue(bar->maximum() - page->body()->scrollArea()->viewport()->height() - 50);
    EXPECT_EQ(queue->voids.size(), 0) << "further than one visible height from the end";
    // The scroll bar reports its new value while setValue() runs, so the request is there without
    // a settle(). Exactly one is expected although the position changed twice.
    bar->setValue(bar->maximum() - 10);
    ASSERT_EQ(queue->voids.size(), 1);
    EXPECT_EQ(queue->voids.lines().last(), QStringLiteral("loadMore 2"));
    ASSERT_TRUE(page->body()->loadMoreSpinner());
}

TEST_F(QueuePageTest, OnlyTheCardsNearTheViewAreBuilt)
{
    QList<QueueEntry> day;
    for (int i = 1; i <= 80; ++i)
        day << entry(i, QueueEntryState::waiting, 100 + i);
    open(day);
    // Gives the card of an entry, or null while that row has no widget of its own.
    const auto built = [this](qint64 id) {
        for (QueueCardV2* card : page->body()->cards())
            if (card->entry().id == id)
                return card;
        return static_cast<QueueCardV2*>(nullptr);
    };
    // Rows exist for all 80 entries whether or not their cards are built; the limit of 40 below is
    // a loose bound, not the exact number.
    EXPECT_EQ(page->body()->rowCount(), 80);
    ASSERT_TRUE(built(1));
    EXPECT_FALSE(built(80));
    EXPECT_LT(page->body()->cards().size(), 40);
    // A card holding the focus stays built however far the list scrolls.
    built(2)->nameLabel()->setFocus();
    // A frame for an entry far from the view changes no built card; its
    // card shows the change once scrolled near.
    const QList<QueueCardV2*> before = page->body()->cards();
    // Index 79 is entry 80, since the ids start at 1. It lies far below the view, so its row has
    // no card at this point.
    day[79].fullName = QStringLiteral("Renamed far below");
    queue->push(day);
    settle();
    EXPECT_EQ(page->body()->cards(), before);
    QScrollBar* bar = page->body()->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    QueueCardV2* last = built(80);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->number(), 80);
    EXPECT_EQ(last->nameLabel()->text(), QStringLiteral("Renamed far below"));
    EXPECT_FALSE(built(1)) << "let go far above the view";
    EXPECT_TRUE(built(2)) << "kept for its focus";
    // Back at the top the first card is built again, in its old place.
    const int lastTop = last->y();
    bar->setValue(0);
    settle();
    ASSERT_TRUE(built(1));
    EXPECT_EQ(built(1)->number(), 1);
    bar->setValue(bar->maximum());
    settle();
    ASSERT_TRUE(built(80));
    EXPECT_EQ(built(80)->y(), lastTop) << "the rows kept the heights of their cards";

    // A screen reader finds every entry all the same: one far above the
    // view is built as it is reached, as a named list item.
    ASSERT_FALSE(built(5));
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(page->body()->scrollArea()->widget());
    EXPECT_EQ(tree->role(), QAccessible::List);
    // At least 80 and not exactly, because the list may hold other children beside the cards, such
    // as group headers.
    EXPECT_GE(tree->childCount(), 80);
    QAccessibleInterface* fifth = nullptr;
    // Asking for a child is what builds its card, so the search goes through the tree in order and
    // stops at the fifth entry. A child may be null or no card at all, hence both checks.
    for (int i = 0; i < tree->childCount() && !fifth; ++i)
        if (auto* card = qobject_cast<QueueCardV2*>(tree->child(i) ? tree->child(i)->object() : nullptr);
            card && card->entry().id == 5)
            fifth = tree->child(i);
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->role(), QAccessible::ListItem);
    EXPECT_TRUE(fifth->text(QAccessible::Name).contains(day[4].fullName));
}

// The list's items lie one under the next with no gap or overlap, each as
// high as it asks; the stretch at the end takes what is left of the view.
void expectRowsStacked(const QueuePageBodyV2& body, const char* when)
{
    QWidget* list = body.scrollArea()->widget();
    // Cards built in a pass change heights the scroll area takes in the next.
    for (int pass = 0, last = -1; pass < 5 && list->height() != last; ++pass) {
        last = list->height();
        QApplication::processEvents();
    }
    QLayout* column = list->layout();
    ASSERT_TRUE(column) << when;
    // The width the layout hands to its items, so the heights asked for below come from the same
    // width as those it laid out.
    const int width = list->width() - column->contentsMargins().left() - column->contentsMargins().right();
    int y = column->contentsMargins().top();
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem* item = column->itemAt(i);
        // Hidden widgets report themselves as empty and take no room. The stretch is empty as well
        // but has no widget, so it stays in the walk.
        if (item->isEmpty() && item->widget())
            continue;
        const QRect g = item->widget() ? item->widget()->geometry() : item->geometry();
        EXPECT_EQ(g.top(), y) << when << ", item " << i;
        // The last item is the stretch, whose height is whatever is left over, so just its top is
        // checked.
        if (i < column->count() - 1) {
            const int asked = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
            EXPECT_EQ(g.height(), asked) << when << ", item " << i;
        }
        // Uses top plus height because QRect::bottom() is one pixel less: an item at 10 with
        // height 100 has its bottom at 109, while the next one starts at 110.
        y = g.top() + g.height();
    }
    // No blank tail: a list taller than its view is as tall as its rows.
    const int rows = column->heightForWidth(list->width());
    EXPECT_EQ(list->height(), std::max(rows, body.scrollArea()->viewport()->height())) << when;
    // The bottom margin is not added to y, so this also holds the layout to a bottom margin of 0.
    EXPECT_EQ(y, list->height()) << when;
}

TEST_F(QueuePageTest, RowsStayStackedAsCardsAreSwappedLetGoAndReflowed)
{
    QList<QueueEntry> day;
    // Two entries with the doctor and 38 waiting: enough rows for most to lie outside the view,
    // and more than one group for the headers to be stacked as well.
    for (int i = 1; i <= 40; ++i)
        day << entry(i, i <= 2 ? QueueEntryState::inProgress : QueueEntryState::waiting, 100 + i);
    open(day);
    expectRowsStacked(*page->body(), "opened");
    // One card swapped for a taller one (a refund adds its pill's line once narrow).
    day[3].payment = Payment{15000, 5000, PaymentMethod::cash};
    day[3].fullName = QStringLiteral("A much longer name for the fourth patient of the day");
    queue->push(day);
    settle();
    expectRowsStacked(*page->body(), "after a swap");
    window.resize(560, 900);
    // The page is not in a layout of the window, so it has to be resized by hand after the window.
    page->setGeometry(window.rect());
    settle();
    expectRowsStacked(*page->body(), "narrow");
    QScrollBar* bar = page->body()->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    expectRowsStacked(*page->body(), "scrolled to the end");
    bar->setValue(0);
    settle();
    // Rows measured at the narrow width have to be measured again here, including those whose
    // cards were let go in between.
    window.resize(1200, 900);
    page->setGeometry(window.rect());
    settle();
    expectRowsStacked(*page->body(), "wide again");
}

TEST_F(QueuePageTest, DropIndexCountsTheCardsAboveTheDraggedMiddle)
{
    // The middles of four cards 100 pixels apart. The result counts the other cards whose middle
    // lies above the dragged one, leaving the dragged card itself out: from 0 at 160 just the card
    // at 150 counts, giving 1, and from 0 at 400 all three others count, giving 3.
    const QList<int> middles{50, 150, 250, 350};
    struct Case {
        int from, middle, expected;
    };
    for (const Case& c : {Case{0, 40, 0}, Case{0, 160, 1}, Case{0, 400, 3}, Case{3, 10, 0}, Case{2, 240, 2},
                          Case{1, 150, 1}, Case{2, 120, 1}}) {
        EXPECT_EQ(queueDropIndex(middles, c.from, c.middle), c.expected) << c.from << " at " << c.middle;
    }
}

TEST_F(QueuePageTest, PressHoldAndMoveReordersTheWaitingGroup)
{
    open({entry(1, QueueEntryState::waiting, 11), entry(2, QueueEntryState::waiting, 12),
          entry(3, QueueEntryState::waiting, 13)});
    const QList<QueueCardV2*> cards = page->body()->waitingCards();
    ASSERT_EQ(cards.size(), 3);
    QueueCardV2* first = cards[0];
    // A point in the card's own coordinates, used for each press and release so that the pointer
    // has not moved unless the test adds a distance.
    const QPoint start(first->width() - 40, first->height() / 2);
    // A short press is a tap: nothing moves.
    QTest::mousePress(first, Qt::LeftButton, {}, start);
    // Shorter than the hold delay, so the release comes before a drag can begin.
    time.advance(std::chrono::milliseconds(200));
    QTest::mouseRelease(first, Qt::LeftButton, {}, start);
    EXPECT_FALSE(page->body()->draggedCard());
    // Held, then dropped in place: nothing is sent.
    QTest::mousePress(first, Qt::LeftButton, {}, start);
    time.advance(QueuePageBodyV2::kHoldDelay);
    EXPECT_EQ(page->body()->draggedCard(), first);
    // Without motion the copy is lifted at once.
    ASSERT_TRUE(page->body()->dragGhost());
    EXPECT_DOUBLE_EQ(page->body()->dragGhost()->scale(), QueueDragGhostV2::kScale);
    EXPECT_DOUBLE_EQ(page->body()->dragGhost()->elevation(), QueueDragGhostV2::kElevation);
    QTest::mouseRelease(first, Qt::LeftButton, {}, start);
    EXPECT_EQ(queue->lists.size(), 0);
    // With motion the copy rises from the card's own size and place.
    Motion::setEnabled(true);
    QTest::mousePress(first, Qt::LeftButton, {}, start);
    time.advance(QueuePageBodyV2::kHoldDelay);
    ASSERT_TRUE(page->body()->dragGhost());
    EXPECT_TRUE(page->body()->dragGhost()->lifting());
    EXPECT_LT(page->body()->dragGhost()->scale(), QueueDragGhostV2::kScale);
    EXPECT_LT(page->body()->dragGhost()->elevation(), QueueDragGhostV2::kElevation);
    QTest::mouseRelease(first, Qt::LeftButton, {}, start);
    Motion::setEnabled(false);
    // Held and moved below the third card: it ends up last.
    QTest::mousePress(first, Qt::LeftButton, {}, start);
    time.advance(QueuePageBodyV2::kHoldDelay);
    // The distance from the first card's middle to 10 pixels below the third card. Both geometries
    // are in the coordinates of the cards' parent, so their difference can be added to the start
    // point within the first card.
    const int down = cards[2]->geometry().bottom() - first->geometry().center().y() + 10;
    // A move changes no button, so the first button argument is none, while the second says that
    // the left one is still held, as it is in a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(0, down)), first->mapToGlobal(QPointF(start + QPoint(0, down))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(first, &move);
    QTest::mouseRelease(first, Qt::LeftButton, {}, start + QPoint(0, down));
    // One reorder in the whole test: the tap and the two drops in place before it have sent
    // nothing.
    ASSERT_EQ(queue->lists.size(), 1);
    EXPECT_TRUE(queue->lists.lines().last().startsWith(QStringLiteral("reorder 1 ")));
}

TEST_F(QueuePageTest, UploadToastsByOutcomeInBothLanguages)
{
    struct Case {
        int ok, failed;
        AppSnackbarVariant variant;
        const char* en;
        const char* ar;
    };
    const AppLocalizations& en = AppLocalizations::of(QLocale(QLocale::English));
    const AppLocalizations& ar = AppLocalizations::of(QLocale(QLocale::Arabic));
    // The total in the texts is the sum of both counts: 2 uploaded and 1 failed reads "2 of 3". No
    // failure gives success, a mixture gives a warning and no success an error, and a count of one
    // has its own wording. In Arabic the digits stand between left-to-right marks, which are part
    // of the expected text.
    for (const Case& c : {Case{1, 0, AppSnackbarVariant::success, "Document uploaded", "تم رفع المستند"},
                          Case{3, 0, AppSnackbarVariant::success, "3 documents uploaded", "تم رفع \u200e٣\u200e مستندات"},
                          Case{2, 1, AppSnackbarVariant::warning, "2 of 3 documents uploaded",
                               "تم رفع \u200e٢\u200e من \u200e٣\u200e مستندات"},
                          Case{0, 1, AppSnackbarVariant::error, "Upload failed", "فشل الرفع"},
                          Case{0, 2, AppSnackbarVariant::error, "All 2 uploads failed", "فشل رفع كل الملفات (\u200e٢\u200e)"}}) {
        const auto [variant, english] = QueueWindowsPageV2::uploadResultMessage(c.ok, c.failed, en, QLocale(QLocale::English));
        const auto arabic = QueueWindowsPageV2::uploadResultMessage(c.ok, c.failed, ar, QLocale(QLocale::Arabic)).second;
        EXPECT_EQ(variant, c.variant) << c.en;
        EXPECT_EQ(english, QString::fromUtf8(c.en));
        EXPECT_EQ(arabic, QString::fromUtf8(c.ar));
    }
}

TEST_F(QueuePageTest, TheSearchDropdownShowsWhileFocusedAndNotIdleAndKeepsTheText)
{
    open({entry(1, QueueEntryState::waiting, 11)});
    QueueSearchFieldV2* field = page->searchField();
    field->input()->setFocus();
    settle();
    EXPECT_FALSE(field->dropdown()) << "idle: nothing to show";
    QTest::keyClicks(field->input(), QStringLiteral("Zai"));
    settle();
    ASSERT_TRUE(field->dropdown());
    // The spinner is already there before any search has been sent, since the virtual clock has
    // not moved since the typing.
    EXPECT_TRUE(field->dropdown()->findChild<QWidget*>(QStringLiteral("queueSearchSpinner")));
    time.advance(QueueV2Bloc::kSearchDelay);
    // Three typed letters give one search, sent when the delay has passed.
    ASSERT_EQ(patients->searches.size(), 1);
    patients->searches.answerLast(QList<Patient>{});
    settle();
    // The texts are joined without a separator, so the expected string also fixes the space before
    // the quoted search.
    EXPECT_EQ(field->dropdown()->texts().join(QString()), QStringLiteral("No patients found \"Zai\""));
    EXPECT_EQ(field->dropdown()->width(), field->width());
    // The dropdown is placed in the window's coordinates, 4 pixels under the field's lower edge,
    // so the field's position is mapped to the window first.
    EXPECT_EQ(field->dropdown()->y(), field->mapTo(&window, QPoint(0, field->height())).y() + 4);
    // Escape closes it and takes the focus; the text stays and focusing again reopens it.
    QTest::keyClick(field->input(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(field->dropdown());
    EXPECT_EQ(field->text(), QStringLiteral("Zai"));
    field->input()->setFocus();
    settle();
    ASSERT_TRUE(field->dropdown());
    // Focus lost: gone only after the delay, so a click on it still lands.
    page->setFocus();
    settle();
    EXPECT_TRUE(field->dropdown());
    time.advance(QueueSearchFieldV2::kHideDelay);
    EXPECT_FALSE(field->dropdown());
    // The create footer empties the search and opens the walk-in dialog.
    field->input()->setFocus();
    settle();
    ASSERT_TRUE(field->dropdown());
    tap(field->dropdown()->createButton());
    settle();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(std::holds_alternative<QueueSearchIdle>(loaded().search));
    EXPECT_TRUE(modal<NewPatientModalV2>());
}

TEST_F(QueuePageTest, TheDropdownHeightStaysBetweenItsBounds)
{
    struct Case {
        int window, bottom, expected;
    };
    // The room under the field less 20 pixels, held between 160 and 520. With 500 and 100 that is
    // 380; with 900 and 100 the 780 is cut to 520; with 300 and 150 the 130 is raised to 160, even
    // though the dropdown then needs more room than is left.
    for (const Case& c : {Case{900, 100, 520}, Case{500, 100, 380}, Case{300, 100, 180}, Case{300, 150, 160}, Case{200, 190, 160}})
        EXPECT_EQ(QueueSearchFieldV2::dropdownMaxHeight(c.window, c.bottom), c.expected) << c.window;
}

TEST_F(QueuePageTest, RefreshEmptiesTheSearchAndShowsTheSkeletonAgain)
{
    open({entry(1, QueueEntryState::waiting, 11)});
    QTest::keyClicks(page->searchField()->input(), QStringLiteral("Ali"));
    tap(page->refreshButton());
    settle();
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    // The skeleton stays because no new list has been pushed after the refresh.
    EXPECT_EQ(page->body()->findChildren<QueueSkeletonCardV2*>().size(), QueuePageBodyV2::kSkeletonCount);
}

// A screen reader finds the day's queue in both languages: every control
// named, each card a list item named by its patient with its actions inside
// it; Tab walks the top bar and the cards' actions in reading order, and a
// key presses the one reached.
TEST_F(QueuePageTest, EveryControlOfTheLoadedQueueIsFoundAndReachedByTab)
{
    open({entry(1, QueueEntryState::inProgress, 11), entry(2, QueueEntryState::waiting, 12),
          entry(3, QueueEntryState::pending)});
    for (const bool arabic : {false, true}) {
        const QLocale locale(arabic ? QLocale::Arabic : QLocale::English);
        AppTheme::apply(AppTheme::of(false, locale), qApp);
        window.setLocale(locale);
        window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // The page is not built again for the second language; it has to take up the new locale
        // and direction while open.
        settle();
        test::expectEveryControlFound(window, QStringLiteral("queue, ") + locale.name());
    }
    // Back to English before the names are compared, because the focus walk below uses the
    // left-to-right page.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
    window.setLocale(QLocale(QLocale::English));
    window.setLayoutDirection(Qt::LeftToRight);
    settle();

    QueueCardV2* first = page->body()->cards().front();
    QAccessibleInterface* card = QAccessible::queryAccessibleInterface(first);
    EXPECT_EQ(card->role(), QAccessible::ListItem);
    EXPECT_TRUE(card->text(QAccessible::Name).contains(QStringLiteral("Patient 1"))) << card->text(QAccessible::Name).toStdString();

    // From the search field, Tab reaches the refresh button before any card,
    // and every stop on the way is a named control.
    page->searchField()->input()->setFocus(Qt::OtherFocusReason);
    QList<QWidget*> stops;
    // Stops when the focus comes back to a widget already seen, which closes the ring, or after 40
    // steps. The key goes to whichever widget has the focus at that moment.
    for (int i = 0; i < 40 && !stops.contains(QApplication::focusWidget()); ++i) {
        stops << QApplication::focusWidget();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const qsizetype refresh = stops.indexOf(page->refreshButton());
    ASSERT_GE(refresh, 0);
    qsizetype firstCardStop = -1;
    // Finds the first stop that lies inside the first card. The card itself would not count, since
    // a widget is not its own ancestor.
    for (qsizetype i = 0; i < stops.size(); ++i)
        if (first->isAncestorOf(stops[i]) && firstCardStop < 0)
            firstCardStop = i;
    ASSERT_GE(firstCardStop, 0) << "no action of the first card is reached by Tab";
    EXPECT_LT(refresh, firstCardStop);
    for (QWidget* stop : stops)
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(stop)->text(QAccessible::Name).isEmpty())
            << stop->metaObject()->className() << " " << stop->objectName().toStdString();
    // Backtab walks the same stops the other way.
    stops[2]->setFocus(Qt::TabFocusReason);
    QTest::keyClick(stops[2], Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), stops[1]);
}

// The error view cannot be reached end to end with the service stopped (the
// store follows its error with an empty state), so it is checked here.
TEST_F(QueuePageTest, TheErrorViewLaysOutInEveryLook)
{
    for (bool dark : {false, true}) {
        for (bool arabic : {false, true}) {
            const QLocale locale(arabic ? QLocale::Arabic : QLocale::English);
            AppTheme::apply(AppTheme::of(dark, locale), qApp);
            window.setLocale(locale);
            window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
            delete page;
            // Built without open(), which would push a list; here an error is the first thing the
            // page hears.
            page = new QueueWindowsPageV2(dark, deps(), &window);
            page->setGeometry(window.rect());
            page->show();
            queue->pushError(std::make_exception_ptr(Failure::network()));
            settle();
            ASSERT_TRUE(page->body()->errorState());
            // The name carries language and theme, so a failure tells which of the four looks it
            // came from.
            test::expectSoundLayout(window, QStringLiteral("queue_error_%1_%2")
                                                .arg(arabic ? QStringLiteral("ar") : QStringLiteral("en"),
                                                     dark ? QStringLiteral("dark") : QStringLiteral("light")));
            test::expectEveryControlFound(window, QStringLiteral("queue_error_%1_%2")
                                                      .arg(arabic ? QStringLiteral("ar") : QStringLiteral("en"),
                                                           dark ? QStringLiteral("dark") : QStringLiteral("light")));
        }
    }
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
}

} // namespace
} // namespace orv
