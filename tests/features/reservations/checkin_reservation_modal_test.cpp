/*
 * Tests the modal that asks whether to add a booking's patient to the queue, with the real holder
 * and a local service behind it. A test adds a booking at the service, loads the day with start(),
 * then opens the modal with open() and confirms or dismisses it. The order matters, because open()
 * looks the booking up in the loaded list. current() tells whether a modal is still up, and an
 * answer set with hold() waits for releaseOnce(), which leaves time to inspect the busy state.
 */
#include "features/reservations/presentation/widgets/checkin_reservation_modal.h"

#include "core/widgets/modal_kit/modal_actions.h"
#include "core/widgets/modal_kit/modal_shell.h"

#include "features/reservations/reservation_view_fixture.h"

#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "support/qstring_printer.h"

#include <QLabel>

namespace orv {
namespace {

class CheckinReservationModalTest : public test::ReservationViewFixture {
protected:
    // Returns null when the booking is not in the loaded list or when no check-in modal came up.
    // The list has to be loaded already, as loaded() is used unchecked.
    CheckinReservationModal* open(qint64 id)
    {
        // Points into the holder's own list, so it is good only until the state changes; it is
        // used at once and not kept.
        const Reservation* booking = nullptr;
        for (const Reservation& r : loaded()->reservations) {
            if (r.id == id)
                booking = &r;
        }
        if (!booking)
            return nullptr;
        ResponsiveModal* modal =
            showCheckinReservationModal(window.get(), bloc.get(), *booking, false, [this] { ++arrived; });
        settle();
        return modal ? qobject_cast<CheckinReservationModal*>(modal->content()) : nullptr;
    }

    // Counts the calls of the callback handed to the modal, so a test can tell one arrival from
    // none or from two.
    int arrived = 0;
};

TEST_F(CheckinReservationModalTest, ConfirmChecksInWithOrWithoutAPatientRecordThenCloses)
{
    struct Case {
        const char* what;
        std::optional<qint64> patient;
        int patientsCreated;
    };
    const Case cases[] = {{"linked", 7001, 0}, {"no record yet: one is made first", std::nullopt, 1}};
    // The service counts requests over the whole test, so each row compares the growth: the linked
    // row adds 0 patients, the row without a record adds 1.
    int patientsBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = addBooking(kDay, "pending", c.patient).id;
        start();
        // Reset so that the wait below cannot be satisfied by the previous row's arrival.
        arrived = 0;
        CheckinReservationModal* modal = open(id);
        ASSERT_NE(modal, nullptr);
        EXPECT_EQ(modal->question()->text(), QStringLiteral("Add Zainab Ali to the queue?"));
        EXPECT_EQ(modal->phone()->text(), QStringLiteral("07712223344"));
        QTest::mouseClick(modal->actions()->confirmButton(), Qt::LeftButton);
        waitUntil([this] { return arrived > 0; });
        // Events run once more after the first call, so a second call of the callback would show
        // up in the exact count.
        settle();
        EXPECT_EQ(arrived, 1);
        EXPECT_EQ(current(), nullptr);
        EXPECT_EQ(service.countOf(QStringLiteral("POST"), bookingPath(id, "arrive/")), 1);
        const int patients = service.countOf(QStringLiteral("POST"), QStringLiteral("/11/patients/"));
        EXPECT_EQ(patients - patientsBefore, c.patientsCreated);
        patientsBefore = patients;
    }
}

TEST_F(CheckinReservationModalTest, AFailedArriveLeavesItOpenForAnotherTryAndNothingClosesItWhileBusy)
{
    const qint64 id = addBooking(kDay, "pending", 7001).id;
    start();
    CheckinReservationModal* modal = open(id);
    ASSERT_NE(modal->shell(), nullptr);
    hold("POST", bookingPath(id, "arrive/"), 500, Json{{"code", "SERVER_DOWN"}});
    modal->confirm();
    // A non-empty set means the check-in is under way; with its answer held, the modal stays busy
    // for the checks that follow.
    waitUntil([this] { return !loaded()->mutatingIds.isEmpty(); });
    settle();
    ASSERT_TRUE(modal->busy());
    EXPECT_TRUE(modal->actions()->busy());
    QTest::mouseClick(modal->shell()->closeButton(), Qt::LeftButton);
    // The point (4, 4) is near the shell's corner, away from its card. With the close button,
    // Escape and Cancel, this makes four ways out that must do nothing now.
    QTest::mouseClick(modal->shell(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::keyClick(modal->shell(), Qt::Key_Escape);
    QTest::mouseClick(modal->actions()->cancelButton(), Qt::LeftButton);
    settle();
    EXPECT_NE(current(), nullptr) << "nothing closes it while busy";

    releaseOnce("POST", bookingPath(id, "arrive/"));
    waitUntil([this] { return loaded()->mutatingIds.isEmpty(); });
    settle();
    EXPECT_NE(current(), nullptr);
    EXPECT_EQ(arrived, 0);
    EXPECT_FALSE(modal->busy());
    ASSERT_NE(modal->inlineError(), nullptr);
    EXPECT_EQ(modal->inlineError()->label()->text(), QStringLiteral("An unexpected error occurred."));

    // The held failure is used up, so this try gets the service's ordinary answer. Two requests in
    // total show that the same open modal sent both.
    modal->confirm();
    waitUntil([this] { return arrived > 0; });
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), bookingPath(id, "arrive/")), 2);
}

TEST_F(CheckinReservationModalTest, ASuccessClosesWhateverStateTheServiceMovedTheBookingTo)
{
    // This is a copy: changing its state below shapes only the scripted answer, not the booking
    // the service keeps.
    fake::FakeBooking answered = addBooking(kDay, "pending", 7001);
    start();
    CheckinReservationModal* modal = open(answered.id);
    // The answer succeeds but reports "waiting", so the modal has to close on the success itself
    // and not on one expected state.
    answered.state = QStringLiteral("waiting");
    hold("POST", bookingPath(answered.id, "arrive/"), 200, answered.toJson());
    modal->confirm();
    releaseOnce("POST", bookingPath(answered.id, "arrive/"));
    waitUntil([this] { return loaded()->mutatingIds.isEmpty(); });
    settle();
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(current(), nullptr);
}

TEST_F(CheckinReservationModalTest, CancelDismissesTheActionErrorBeforeClosing)
{
    const qint64 id = addBooking(kDay, "pending", 7001).id;
    start();
    CheckinReservationModal* modal = open(id);
    service.script(QStringLiteral("POST"), bookingPath(id, "arrive/"), {.status = 500});
    modal->confirm();
    waitUntil([this] { return loaded()->actionError.has_value(); });
    QTest::mouseClick(modal->actions()->cancelButton(), Qt::LeftButton);
    settle();
    // The error is kept in the holder, not in the modal, so closing alone would leave it there for
    // the rest of the screen.
    EXPECT_FALSE(loaded()->actionError);
    EXPECT_EQ(current(), nullptr);
}

TEST_F(CheckinReservationModalTest, TheFrameIsASheetBelow600WideAndTheShellFrom600)
{
    const qint64 id = addBooking(kDay, "pending", 7001).id;
    start();
    // Both sides of the limit: 599 is below 600 and gives the sheet, while 600 already gives the
    // shell.
    for (const int width : {599, 600}) {
        SCOPED_TRACE(width);
        showWindow(QLocale::Arabic, width);
        CheckinReservationModal* modal = open(id);
        ASSERT_NE(modal, nullptr);
        const bool sheet = width < 600;
        EXPECT_EQ(modal->sheet() != nullptr, sheet);
        EXPECT_EQ(modal->shell() != nullptr, !sheet);
        if (modal->shell()) {
            EXPECT_LE(modal->shell()->card()->width(), CheckinReservationModal::kMaxWidth);
        }
        EXPECT_EQ(modal->question()->text(), QStringLiteral("إضافة Zainab Ali للطابور؟"));
        // The phone number keeps its left-to-right order in the Arabic layout, though its digits
        // are shown in Arabic form.
        EXPECT_EQ(modal->phone()->layoutDirection(), Qt::LeftToRight);
        EXPECT_TRUE(modal->phone()->text().contains(QStringLiteral("٠٧٧١٢٢٢٣٣٤٤")));
        if (sheet) {
            // The sheet's barrier does not close it, and Escape asks the modal.
            hold("POST", bookingPath(id, "arrive/"));
            modal->confirm();
            waitUntil([this] { return !loaded()->mutatingIds.isEmpty(); });
            settle();
            QTest::mouseClick(current(), Qt::LeftButton, {}, QPoint(4, 4));
            QTest::keyClick(current(), Qt::Key_Escape);
            settle();
            EXPECT_NE(current(), nullptr);
            releaseOnce("POST", bookingPath(id, "arrive/"));
            waitUntil([this] { return arrived > 0; });
            settle();
            EXPECT_EQ(current(), nullptr);
            // The first pass has checked the booking in. Its state is put back at the service and
            // the list reloaded, so the second width opens the same booking afresh.
            bookings.find(11, id)->state = QStringLiteral("pending");
            bloc->add(ReservationRefreshRequested{});
            settled();
        } else {
            // Nothing is in flight in this pass, so Escape closes the modal, unlike in the busy
            // sheet above.
            QTest::keyClick(modal->shell(), Qt::Key_Escape);
            settle();
            EXPECT_EQ(current(), nullptr);
        }
    }
}

} // namespace
} // namespace orv
