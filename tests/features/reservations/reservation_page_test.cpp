/*
 * Drives the reservations page in a shown window against a fake booking service and checks what
 * the user sees and which requests go out. Bookings are put into the service first, the page is
 * opened and loads them through the holder, and clicks or events then change the state that the
 * rows, dialogs and snackbar are read from. Several tests hold a request open to look at the busy
 * state and release it to see the outcome. The page's clock and date picker are supplied by the
 * fixture, so the day and the picked date are under the tests' control.
 */
#include "features/reservations/presentation/pages/reservation_windows_page.h"

#include "core/widgets/modal_kit/modal_actions.h"
#include "features/reservations/presentation/widgets/checkin_reservation_modal.h"
#include "features/reservations/presentation/widgets/reservation_created_dialog.h"
#include "features/reservations/presentation/widgets/reservation_day_strip.h"
#include "features/reservations/presentation/widgets/reservation_form.h"
#include "features/reservations/presentation/widgets/reservation_row_visuals.h"
#include "features/reservations/presentation/widgets/reservation_row_windows.h"

#include "features/reservations/reservation_view_fixture.h"
#include "support/accessibility_sweep.h"

#include "core/l10n/digit_localization.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/shared_controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orv {
namespace {

// The page over the real holder, in a shown window, on a day of its own.
class ReservationPageTest : public test::ReservationViewFixture {
protected:
    // The base fixture is set up first, then the day is derived from the page's own clock.
    // Bookings made by book() therefore fall on the day the page opens with, whatever the real
    // date is. todayText uses the page's own date format, the same one that appears in its
    // requests and in selectedDate.
    void SetUp() override
    {
        ReservationViewFixture::SetUp();
        today = reservationToday(pageClock).date();
        todayText = ReservationWindowsPage::fmtDate(today);
    }

    // Builds the page with its dependencies and shows it in the fixture's window, without waiting
    // for the list. A test that holds the list request can therefore look at the first load; the
    // others call waitLoaded() next.
    ReservationWindowsPage* openPage(bool dark = false)
    {
        ReservationPageDeps deps;
        // The lambda reads the fixture's member when it is called, so a test that replaces bloc
        // between pages hands the new holder to the next page.
        deps.bloc = [this] { return bloc; };
        deps.preferences = preferences;
        // The clock is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; the default one would delete an object that was never allocated with new.
        deps.clock = std::shared_ptr<const Clock>(&pageClock, [](const Clock*) {});
        // The contact modal's copy button runs on the page's timers, as the registration hands them.
        deps.contact.timers = &pageClock;
        // Stands in for the calendar: it records the range and the starting day, then answers at
        // once with picked. An empty picked plays the part of a dismissed picker.
        deps.pickDate = [this](QWidget*, QDate first, QDate last, QDate initial, DayPicked done) {
            pickerCalls << QList<QDate>{first, last, initial};
            done(picked);
        };
        auto* page = new ReservationWindowsPage(dark, std::move(deps), window.get());
        // A widget can have only one layout, so an existing one is reused and a new one is made
        // only for a window that has none.
        auto* layout = window->layout() ? window->layout() : new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        page->show();
        settle();
        return page;
    }
    // Tests that hold the list request release it before calling this, since the list cannot
    // arrive while its answer is held back.
    void waitLoaded()
    {
        settled();
        settle();
    }
    // Adds a booking for today and returns a reference, so a caller can still change its notes or
    // age before the page loads it.
    fake::FakeBooking& book(const char* state = "pending", QString name = QStringLiteral("Zainab Ali"))
    {
        // The string_view makes this a comparison of text; comparing two const char pointers would
        // compare addresses. A pending booking goes in without the optional number, and a booking
        // in another state carries one.
        fake::FakeBooking& b = addBooking(todayText, state, state == std::string_view("pending") ? std::nullopt
                                                                                             : std::optional<qint64>(7001));
        b.fullName = std::move(name);
        return b;
    }
    // Gives an empty string when no snackbar is showing, so a missing message fails a text
    // comparison instead of dereferencing null.
    static QString snackbar()
    {
        AppSnackbarCard* card = AppSnackbar::current();
        return card ? card->message() : QString();
    }

    // A fixed start time keeps the day the same on every run.
    test::VirtualTime pageClock{QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC)};
    QDate today;
    QString todayText;
    // One entry per opening of the picker, in the order first allowed day, last allowed day,
    // starting day.
    QList<QList<QDate>> pickerCalls;
    std::optional<QDate> picked;
};

TEST_F(ReservationPageTest, TheTopBarDuringTheFirstLoadAfterItAndDuringAReload)
{
    book();
    book();
    // The answer is held back before the page opens, which keeps the page in its first load for
    // the checks that follow.
    hold("GET", QStringLiteral("/11/reservations/"));
    ReservationWindowsPage* page = openPage();
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Reservations"));
    EXPECT_NE(page->refreshButton(), nullptr);
    EXPECT_NE(page->helpButton(), nullptr);
    EXPECT_NE(page->addButton(), nullptr);
    // With no list loaded yet there is nothing to count or filter, so both widgets are absent
    // rather than empty.
    EXPECT_EQ(page->countLabel(), nullptr);
    EXPECT_EQ(page->filterSegments(), nullptr);
    // Today at index 7 of 22 leaves seven days before it and fourteen after it: 7 + 1 + 14.
    EXPECT_EQ(page->strip()->days().size(), 22);
    EXPECT_EQ(page->strip()->selectedIndex(), 7);
    EXPECT_EQ(page->strip()->todayIndex(), 7);
    EXPECT_EQ(page->skeletons().size(), 6);

    releaseOnce("GET", QStringLiteral("/11/reservations/"));
    waitLoaded();
    ASSERT_NE(page->countLabel(), nullptr);
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("2 reservations"));
    ASSERT_NE(page->filterSegments(), nullptr);
    EXPECT_EQ(page->rows().size(), 2);
    EXPECT_TRUE(page->skeletons().isEmpty());

    // A reload: placeholders, while the count still counts the list before it.
    book();
    // The third booking is already in the service, but the held answer keeps the page from knowing
    // it. The label must go on saying 2 until the release and say 3 afterwards.
    hold("GET", QStringLiteral("/11/reservations/"));
    QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(page->skeletons().size(), 6);
    EXPECT_TRUE(page->rows().isEmpty());
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("2 reservations"));
    releaseOnce("GET", QStringLiteral("/11/reservations/"), 2);
    waitLoaded();
    EXPECT_EQ(page->countLabel()->text(), QStringLiteral("3 reservations"));
}

TEST_F(ReservationPageTest, AThemeChangeRedrawsThePageAndKeepsItsHolderAndDay)
{
    book();
    ReservationWindowsPage* page = openPage();
    waitLoaded();
    page->strip()->choose(8);
    waitLoaded();
    // Counted after the second day has loaded, so any further list request can only come from the
    // theme change.
    const int loads = service.countOf(QStringLiteral("GET"), QStringLiteral("/11/reservations/"));
    ReservationBloc* holder = &page->bloc();
    page->setDark(true);
    settle();
    EXPECT_TRUE(page->dark());
    // Comparing addresses shows that the holder itself survived, not merely that an equal state
    // was rebuilt.
    EXPECT_EQ(&page->bloc(), holder);
    EXPECT_EQ(page->strip()->selectedIndex(), 8);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/11/reservations/")), loads) << "no reload";
    EXPECT_FALSE(bloc->isClosed());
}

TEST_F(ReservationPageTest, TheCountLineInBothLanguages)
{
    struct Case {
        int bookings;
        const char* english;
        const char* arabic;
    };
    // Ordered by rising count, because bookings are only ever added: the totals 0, 1, 2 and 11 are
    // reached by adding 0, 1, 1 and 9.
    const Case cases[] = {
        {0, "No reservations", "لا حجوزات"},
        {1, "1 reservation", "حجز واحد"},
        {2, "2 reservations", "٢ حجوزات"},
        {11, "11 reservations", "١١ حجوزات"},
    };
    int added = 0;
    for (const Case& c : cases) {
        for (; added < c.bookings; ++added)
            book();
        for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
            showWindow(language, 1300);
            ReservationWindowsPage* page = openPage();
            waitLoaded();
            ASSERT_NE(page->countLabel(), nullptr);
            const QString expected = QString::fromUtf8(language == QLocale::English ? c.english : c.arabic);
            // Uses contains, so the label may carry other text around the expected phrase.
            EXPECT_TRUE(page->countLabel()->text().contains(expected)) << c.bookings << " " << int(language);
            test::expectEveryControlFound(*page, QStringLiteral("reservations, %1 %2").arg(c.bookings).arg(int(language)));
            // Each page closes its holder; the next one needs its own.
            bloc = std::make_shared<ReservationBloc>(
                std::make_shared<GetReservationsUseCase>(repository),
                std::make_shared<CreateReservationUseCase>(repository),
                std::make_shared<UpdateReservationUseCase>(repository),
                std::make_shared<CancelReservationUseCase>(repository),
                std::make_shared<ArriveReservationUseCase>(repository), CreateBookingPatient{});
        }
    }
}

TEST_F(ReservationPageTest, OnlyPendingRowsOfferEditAndCancelAndColumnsLineUp)
{
    // These six bookings and the noted one below make seven rows, shown in the order they were
    // added. The first and the last are pending.
    const char* states[] = {"pending", "present", "waiting", "in_progress", "done", "cancelled"};
    for (const char* s : states)
        book(s);
    fake::FakeBooking& noted = book();
    noted.notes = QStringLiteral("A very long note that goes on and on about the patient's earlier visits and more");
    // The age arrives as the text 34.0 and must read as 34, without the fraction.
    noted.age = Json("34.0");
    ReservationWindowsPage* page = openPage();
    waitLoaded();
    const QList<ReservationRowWindows*> rows = page->rows();
    ASSERT_EQ(rows.size(), 7);
    // Positions are mapped to the page because a widget's own x is relative to its parent and
    // would not compare across rows.
    const int statusX = rows[0]->statusSlot()->mapTo(page, QPoint()).x();
    for (ReservationRowWindows* row : rows) {
        // Both actions depend on the pending state alone; in the other five states the widgets do
        // not exist, so the accessors return null.
        const bool pending = row->reservation().status == ReservationStatus::pending;
        EXPECT_EQ(row->editAction() != nullptr, pending);
        EXPECT_EQ(row->cancelAction() != nullptr, pending);
        EXPECT_EQ(row->statusSlot()->mapTo(page, QPoint()).x(), statusX) << "the status column lines up";
        EXPECT_DOUBLE_EQ(row->drawnOpacity(), row->reservation().status == ReservationStatus::cancelled ? 0.7 : 1.0);
    }
    ReservationRowWindows* last = rows.last();
    ASSERT_NE(last->ageLabel(), nullptr);
    EXPECT_EQ(last->ageLabel()->text(), QStringLiteral("Age 34"));
    ASSERT_NE(last->noteChip(), nullptr);
    EXPECT_LE(last->noteChip()->width(), last->width()) << "a long note stays on one line";
    EXPECT_EQ(rows[0]->noteChip(), nullptr);
    EXPECT_EQ(last->phoneLabel()->text(), QStringLiteral("07712223344"));
    // Plain text keeps a name that contains markup from being rendered as rich text, which a
    // label's default format may do.
    EXPECT_EQ(last->nameLabel()->textFormat(), Qt::PlainText);
}

// Covers a number with a unit, a bare number, an Arabic dual that has no digit, and a word that
// cannot be translated and is passed through unchanged.
TEST_F(ReservationPageTest, AnAgeWithItsUnitReadsInThePagesLanguage)
{
    struct Case {
        Json age;
        const char* english;
        const char* arabic; // before the digits are localized
    } cases[] = {
        {Json("5 months"), "Age 5 months", "العمر 5 أشهر"},
        {Json(7), "Age 7", "العمر 7"},
        {Json("2 years"), "Age 2 years", "العمر سنتان"},
        {Json("newborn"), "Age newborn", "العمر newborn"},
    };
    for (const Case& c : cases)
        book().age = c.age;
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        showWindow(language, 1300);
        ReservationWindowsPage* page = openPage();
        waitLoaded();
        const QList<ReservationRowWindows*> rows = page->rows();
        ASSERT_EQ(rows.size(), int(std::size(cases)));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Rows follow the order in which the bookings were added, so the index of a row is
            // also the index of its case.
            const Case& c = cases[i];
            ASSERT_NE(rows[i]->ageLabel(), nullptr) << c.english;
            // The Arabic text in the table has Western digits; localizing it here gives the form
            // the label shows, such as ٥ for 5.
            const QString want = language == QLocale::English
                ? QString::fromUtf8(c.english)
                : StringLocalization::toLocalized(QString::fromUtf8(c.arabic), QLocale(QLocale::Arabic));
            EXPECT_EQ(rows[i]->ageLabel()->text(), want) << c.english;
        }
        bloc = std::make_shared<ReservationBloc>(
            std::make_shared<GetReservationsUseCase>(repository), std::make_shared<CreateReservationUseCase>(repository),
            std::make_shared<UpdateReservationUseCase>(repository), std::make_shared<CancelReservationUseCase>(repository),
            std::make_shared<ArriveReservationUseCase>(repository), CreateBookingPatient{});
    }
}

TEST_F(ReservationPageTest, ACancelConfirmedClosesOnSuccessAndStaysOnARefusal)
{
    // Only the ids are kept: the first booking becomes row 0 and will be refused, the second
    // becomes row 1 and will be accepted.
    const qint64 failing = book("pending", QStringLiteral("Ali Jabbar")).id;
    const qint64 kept = book().id;
    ReservationWindowsPage* page = openPage();
    waitLoaded();

    // Refused by the service: the confirmation stays, with its buttons back.
    hold("POST", bookingPath(failing, "cancel/"), 500);
    QTest::mouseClick(page->rows()[0]->cancelAction()->box(), Qt::LeftButton);
    settle();
    auto* confirm = qobject_cast<ReservationCancelConfirmDialog*>(current()->content());
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->actions()->confirmButton(), Qt::LeftButton);
    // The id in mutatingIds shows that the cancel is under way. With the answer held, the dialog
    // and the row's action can both be checked while busy.
    waitUntil([this] { return !loaded()->mutatingIds.isEmpty(); });
    settle();
    EXPECT_TRUE(confirm->busy());
    EXPECT_TRUE(page->rows()[0]->cancelAction()->busy());
    EXPECT_NE(page->rows()[0]->cancelAction()->spinner(), nullptr);
    QTest::keyClick(confirm, Qt::Key_Escape);
    QTest::mouseClick(confirm->closeButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(current()->content(), confirm) << "nothing leaves it while busy";
    releaseOnce("POST", bookingPath(failing, "cancel/"));
    waitUntil([this] { return loaded()->mutatingIds.isEmpty(); });
    // Waits for the error to leave the state as well as the id, so the checks below see the page
    // after it has dealt with the refusal.
    waitUntil([this] { return !loaded()->actionError; });
    settle();
    EXPECT_EQ(current()->content(), confirm);
    EXPECT_FALSE(confirm->busy());
    EXPECT_FALSE(confirm->actions()->busy());
    EXPECT_EQ(snackbar(), QStringLiteral("An unexpected error occurred."));
    EXPECT_EQ(AppSnackbar::current()->variant(), AppSnackbarVariant::error);
    QTest::mouseClick(confirm->actions()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(current(), nullptr);

    // Accepted: it closes with its message and the row shows the cancellation.
    QTest::mouseClick(page->rows()[1]->cancelAction()->box(), Qt::LeftButton);
    settle();
    confirm = qobject_cast<ReservationCancelConfirmDialog*>(current()->content());
    QTest::mouseClick(confirm->actions()->confirmButton(), Qt::LeftButton);
    waitUntil([this] { return current() == nullptr; });
    settle();
    EXPECT_EQ(snackbar(), QStringLiteral("Reservation cancelled"));
    // The cancelled booking keeps its place in the list; only its status changes and its cancel
    // action disappears.
    EXPECT_EQ(page->rows()[1]->reservation().id, kept);
    EXPECT_EQ(page->rows()[1]->reservation().status, ReservationStatus::cancelled);
    EXPECT_EQ(page->rows()[1]->cancelAction(), nullptr);

    // A success whose booking reads otherwise closes all the same.
    fake::FakeBooking other = book();
    other.state = QStringLiteral("no_show");
    // The booking was added after the page had loaded, so a refresh is needed before it appears as
    // row 2.
    bloc->add(ReservationRefreshRequested{});
    waitLoaded();
    settle();
    hold("POST", bookingPath(other.id, "cancel/"), 200, other.toJson());
    QTest::mouseClick(page->rows()[2]->cancelAction()->box(), Qt::LeftButton);
    settle();
    confirm = qobject_cast<ReservationCancelConfirmDialog*>(current()->content());
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->actions()->confirmButton(), Qt::LeftButton);
    releaseOnce("POST", bookingPath(other.id, "cancel/"));
    waitUntil([this] { return current() == nullptr; });
}

TEST_F(ReservationPageTest, TwoCancelsOfDifferentBookingsRunAtOnce)
{
    const qint64 first = book().id;
    const qint64 second = book().id;
    ReservationWindowsPage* page = openPage();
    waitLoaded();
    hold("POST", bookingPath(first, "cancel/"));
    hold("POST", bookingPath(second, "cancel/"));
    // The events go straight to the holder, since the confirmation dialog stays open during a
    // cancel and would stand in the way of starting a second one.
    bloc->add(ReservationCancelRequested{first});
    bloc->add(ReservationCancelRequested{second});
    settle();
    const QList<ReservationRowWindows*> rows = page->rows();
    EXPECT_TRUE(rows[0]->cancelAction()->busy());
    EXPECT_TRUE(rows[1]->cancelAction()->busy());
    EXPECT_TRUE(rows[0]->editAction()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The call control answers also while busy.
    int contactModals = 0;
    QTest::mouseClick(rows[0]->callButton(), Qt::LeftButton);
    settle();
    contactModals += current() != nullptr;
    EXPECT_EQ(contactModals, 1);
    current()->dismiss();
    // Both requests must reach the service while neither has been answered. If cancels were queued
    // one behind the other, the second would not be sent and this wait would not end.
    waitUntil([&] { return service.countOf(QStringLiteral("POST"), bookingPath(second, "cancel/")) == 1 &&
                              service.countOf(QStringLiteral("POST"), bookingPath(first, "cancel/")) == 1; });
    release();
    waitUntil([this] { return loaded()->mutatingIds.isEmpty(); });
    settle();
    for (ReservationRowWindows* row : page->rows())
        EXPECT_EQ(row->reservation().status, ReservationStatus::cancelled);
}

TEST_F(ReservationPageTest, AFailedLoadOfAnotherDayMarksTodayAndTheRetryLoadsThatDay)
{
    book();
    ReservationWindowsPage* page = openPage();
    waitLoaded();
    const QDate next = today.addDays(1);
    // The scripted failure is used up by the next list request, so the retry further down gets a
    // normal answer.
    service.script(QStringLiteral("GET"), QStringLiteral("/11/reservations/"), {.status = 500});
    page->strip()->choose(8);
    waitUntil([this] { return std::holds_alternative<ReservationError>(bloc->state()); });
    settle();
    ASSERT_NE(page->errorState(), nullptr);
    EXPECT_EQ(page->errorState()->titleLabel()->text(), QStringLiteral("Couldn't load reservations"));
    // The failed day was index 8, yet the strip goes back to 7. The retry therefore cannot take
    // its day from the strip's mark; the requested date has to be remembered separately.
    EXPECT_EQ(page->strip()->selectedIndex(), 7) << "the strip marks today";
    EXPECT_EQ(page->countLabel(), nullptr);
    QTest::mouseClick(page->errorState()->retryButton(), Qt::LeftButton);
    waitLoaded();
    const auto& requests = service.requests();
    EXPECT_TRUE(requests.last().query.contains(QStringLiteral("date=") + ReservationWindowsPage::fmtDate(next)));
    EXPECT_EQ(page->strip()->selectedIndex(), 8);
    EXPECT_EQ(loaded()->selectedDate, ReservationWindowsPage::fmtDate(next));
}

// Forty days ahead lies beyond the fourteen that the strip shows after today, so no day is marked
// and the calendar button carries the date instead.
TEST_F(ReservationPageTest, TheCalendarLoadsADayOutsideTheStripWithinItsBounds)
{
    ReservationWindowsPage* page = openPage();
    waitLoaded();
    picked = today.addDays(40);
    QTest::mouseClick(page->strip()->calendarButton(), Qt::LeftButton);
    waitLoaded();
    ASSERT_EQ(pickerCalls.size(), 1);
    EXPECT_EQ(pickerCalls[0][0], QDate(2020, 1, 1));
    // The upper bound moves with the page's clock, 365 days ahead, while the lower bound is a
    // fixed date.
    EXPECT_EQ(pickerCalls[0][1], pageClock.now().toLocalTime().date().addDays(365));
    EXPECT_EQ(pickerCalls[0][2], today);
    EXPECT_EQ(loaded()->selectedDate, ReservationWindowsPage::fmtDate(*picked));
    EXPECT_EQ(page->strip()->selectedIndex(), -1);
    EXPECT_EQ(page->strip()->calendarButton()->label(),
              DateTimeLocalization::toLocalized(*picked, QLocale(QLocale::English), u"MMM d"));
    // A dismissed picker changes nothing.
    picked.reset();
    page->pickReservationDate();
    settle();
    EXPECT_EQ(loaded()->selectedDate, ReservationWindowsPage::fmtDate(today.addDays(40)));
}

TEST_F(ReservationPageTest, TheModalsAreWiredWithTheirMessages)
{
    ClinicSelection clinic;
    clinic.id = 11;
    clinic.doctors = {ClinicDoctor{.id = 501, .name = QStringLiteral("Dr. Hassan")}};
    // Saved before the page opens; the page gets these preferences among its dependencies, and
    // clinic id 11 matches the one in the request paths.
    ASSERT_TRUE(preferences->saveClinic(clinic));
    ReservationWindowsPage* page = openPage();
    waitLoaded();
    // The empty view's add button opens the same create modal.
    ASSERT_NE(page->emptyAddButton(), nullptr);
    QTest::mouseClick(page->emptyAddButton(), Qt::LeftButton);
    settle();
    auto* create = qobject_cast<CreateReservationModal*>(current()->content());
    ASSERT_NE(create, nullptr);
    create->form()->nameField()->setText(QStringLiteral("Ali Jabbar"));
    create->form()->phoneField()->setText(QStringLiteral("07701234567"));
    create->form()->submit();
    // Requires a modal that is present and is not the create form, so a moment with no modal
    // between the two does not end the wait early.
    waitUntil([this] { return current() && current()->content()->objectName() != QStringLiteral("CreateReservationModal"); });
    settle();
    EXPECT_NE(qobject_cast<ReservationCreatedDialog*>(current()->content()), nullptr);
    current()->dismiss();
    settle();
    ASSERT_EQ(page->rows().size(), 1);

    QTest::mouseClick(page->rows()[0]->editAction()->box(), Qt::LeftButton);
    settle();
    auto* edit = qobject_cast<EditReservationModal*>(current()->content());
    ASSERT_NE(edit, nullptr);
    edit->form()->nameField()->setText(QStringLiteral("Ali Kareem"));
    edit->form()->submit();
    waitUntil([this] { return current() == nullptr; });
    EXPECT_EQ(snackbar(), QStringLiteral("Reservation updated for Ali Kareem"));

    // No control raises the check-in; the dispatcher still opens it.
    page->handleCardAction(ReservationCardAction::checkIn, page->rows()[0]->reservation());
    settle();
    auto* checkin = qobject_cast<CheckinReservationModal*>(current()->content());
    ASSERT_NE(checkin, nullptr);
    checkin->confirm();
    waitUntil([this] { return current() == nullptr; });
    // The name is the one set in the edit, which shows that the row's reservation was updated
    // before it was handed to the check-in.
    EXPECT_EQ(snackbar(), QStringLiteral("Ali Kareem added to queue"));
}

} // namespace
} // namespace orv
