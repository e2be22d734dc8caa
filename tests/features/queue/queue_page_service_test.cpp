// The queue page's visit flows and live cards against the local test service.
#include "features/queue/queue_service_fixture.h"

#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/data/repositories/patient_repository_impl.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/domain/usecases/queue_use_cases.h"
#include "features/queue/presentation/state/queue_v2_bloc.h"
#include "features/queue/presentation/pages/queue_visit_door.h"
#include "features/queue/presentation/pages/queue_page_body_v2.h"
#include "features/queue/presentation/pages/queue_windows_page_v2.h"
#include "features/reservations/domain/usecases/reservation_use_cases.h"
#include "features/queue/queue_bloc_doubles.h"

#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/end_visit_dialog.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "fake_patients.h"

#include <QApplication>
#include <QLabel>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Builds a visit as the service sends it, for patient 5 in clinic 11. A null closing time makes
// the visit an open one.
Json serviceVisit(qint64 id, const char* createdAt, Json closedAt)
{
    return Json{{"id", id},           {"patient", 5},          {"clinic", 11},          {"created_by", 101},
                {"title", nullptr},   {"title_overridden_at", nullptr}, {"created_at", createdAt},
                {"closed_at", closedAt}, {"notes", Json::array()}, {"attachments", Json::array()}};
}

// Runs the client's own repositories over HTTP against the local service. Actions go in through
// the client, and results are mostly read back from the fakes behind the service, so a check does
// not rest on what the client believes it did.
class QueuePageServiceTest : public test::QueueServiceFixture {
protected:
    void SetUp() override
    {
        // The base goes first, because the repository built below needs its connection, clock and
        // preferences.
        QueueServiceFixture::SetUp();
        Motion::setEnabled(false);
        patientRepository = std::make_shared<PatientRepositoryImpl>(
            std::make_shared<PatientRemoteDataSourceImpl>(api->http(), clientTime), preferences);
        // Two open visits: the first of the file's list is the one to close.
        patients.addPatient(11, Json{{"id", 5},
                                     {"full_name", "Ali Hassan"},
                                     {"phone", "+9647701112222"},
                                     {"gender", "male"},
                                     {"age", 41},
                                     {"visits", Json::array({serviceVisit(70, "2026-03-01T08:30:00Z", nullptr),
                                                             serviceVisit(71, "2026-02-01T08:30:00Z", nullptr),
                                                             serviceVisit(72, "2026-01-01T08:30:00Z",
                                                                          "2026-01-01T09:00:00Z")})}});
        // The service gives the booking its id, and the client-side entry is filled to match it by
        // hand. Both name patient 5 and clinic 11, which is how ending the entry finds the right
        // file.
        auto& booking = addEntry("in_progress", "Ali Hassan");
        booking.patient = 5;
        entry.id = booking.id;
        entry.patientId = 5;
        entry.clinicId = 11;
        entry.fullName = QStringLiteral("Ali Hassan");
        entry.state = QueueEntryState::inProgress;
        store = makeStore();
    }
    void TearDown() override { Motion::setEnabled(true); }

    // Saves clinic 11 as the chosen one, with or without the closing right, and replaces an
    // earlier choice. A failed save ends just this helper, so the test itself would go on.
    void grant(bool close)
    {
        ClinicSelection clinic;
        clinic.id = 11;
        if (close)
            clinic.permissions = {QStringLiteral("visit.close")};
        ASSERT_TRUE(preferences->saveClinic(clinic));
    }
    // The clock belongs to the fixture, so the shared pointer gets a deleter that does nothing.
    // The returned value must not outlive the fixture.
    QueueEndVisitDeps deps()
    {
        return {preferences, std::make_shared<GetPatientProfileUseCase>(patientRepository),
                std::make_shared<CloseVisitUseCase>(patientRepository), std::make_shared<CompleteQueueEntryUseCase>(store),
                std::shared_ptr<const Clock>(&clientTime, [](const Clock*) {})};
    }
    // Looks at the service's own file and not at the client's copy. An unknown visit counts as not
    // closed.
    bool closed(qint64 visit) const
    {
        const Json file = patients.patient(11, 5);
        for (const Json& v : file["visits"])
            if (v["id"] == visit)
                return !v["closed_at"].is_null();
        return false;
    }
    // The booking has to exist, because the found pointer is used without a check.
    QString bookingState() { return bookings.find(11, entry.id)->state; }

    // Built from members of the base class, which exist before this one is made.
    fake::FakePatients patients{service, &session};
    std::shared_ptr<PatientRepositoryImpl> patientRepository;
    std::shared_ptr<QueueRepositoryImpl> store;
    QueueEntry entry;
};

TEST_F(QueuePageServiceTest, EndingAVisitClosesTheFirstOpenVisitOnlyWithTheRightToCloseIt)
{
    grant(true);
    // Visits 70 and 71 are both open and 72 is already closed. With the right, 70 is closed as the
    // first open one in the file, and the entry is not completed by the client.
    const Result<void> withRight = test::await(endQueueVisit(deps(), entry));
    ASSERT_TRUE(withRight) << withRight.error().code.toStdString();
    EXPECT_TRUE(closed(70));
    EXPECT_FALSE(closed(71));
    EXPECT_EQ(bookingState(), QStringLiteral("in_progress")) << "closing a visit leaves the entry to the live queue";

    // Visit 71 is still open at this point, so a wrong close would show. Without the right the
    // flow completes the queue entry instead, which moves the booking to done.
    grant(false);
    const Result<void> without = test::await(endQueueVisit(deps(), entry));
    ASSERT_TRUE(without);
    EXPECT_FALSE(closed(71)) << "without the right the visit stays open";
    EXPECT_EQ(bookingState(), QStringLiteral("done"));
}

TEST_F(QueuePageServiceTest, AFailingFileLoadIsTheFailureAndCompletesNothing)
{
    grant(true);
    // The file is loaded before anything is changed, so a failure here must leave both the visit
    // and the booking as they were.
    service.script(QStringLiteral("GET"), QStringLiteral("/{clinicId}/patients/{patientId}/profile/"),
                   {.status = 503, .body = Json{{"code", "SERVICE_UNAVAILABLE"}}});
    const Result<void> ended = test::await(endQueueVisit(deps(), entry));
    EXPECT_FALSE(ended);
    EXPECT_EQ(bookingState(), QStringLiteral("in_progress"));
    EXPECT_FALSE(closed(70));
}

TEST_F(QueuePageServiceTest, AFailingCloseStaysInTheDialogAndConfirmingAgainEndsTheVisit)
{
    grant(true);
    QWidget window;
    window.resize(1000, 700);
    window.show();
    // The scripted failure serves one request: the first close gets the 503 and the second reaches
    // the fake and succeeds.
    service.script(QStringLiteral("POST"), QStringLiteral("/{clinicId}/patients/{patientId}/visits/{visitId}/close/"),
                   {.status = 503, .body = Json{{"code", "SERVICE_UNAVAILABLE"}}});
    auto flow = confirmEndQueueVisit(&window, deps(), entry);
    EndVisitDialog* dialog = nullptr;
    // The dialog appears only after some asynchronous work, so the condition both looks for it and
    // stores the pointer.
    waitUntil([&] { return (dialog = window.findChild<EndVisitDialog*>()) != nullptr; });
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton, {}, QPoint(5, 5));
    // Waiting for the error alone is not enough, because the second click needs a dialog that is
    // no longer busy.
    waitUntil([&] { return dialog->errorMessage().has_value() && !dialog->isBusy(); });
    EXPECT_FALSE(closed(70));
    EXPECT_FALSE(AppSnackbar::current());
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton, {}, QPoint(5, 5));
    waitUntil([&] { return closed(70) && AppSnackbar::current() != nullptr; });
    EXPECT_EQ(AppSnackbar::current()->message(), QStringLiteral("Visit ended"));
    // The current snackbar is reached through a static call, so it is removed here and not left
    // for a later test to find.
    delete AppSnackbar::current();
}

TEST_F(QueuePageServiceTest, AFrameFromTheServiceRedrawsItsCard)
{
    grant(true);
    auto queueRepository = std::static_pointer_cast<QueueRepository>(store);
    auto patientsRepository = std::static_pointer_cast<PatientRepository>(patientRepository);
    QueuePageDeps d;
    // The page gets a function that makes the bloc, not a finished one. It captures the test's
    // locals by reference, so it must not be called after the test ends. Reservations are
    // scripted, since this test creates none.
    d.bloc = [&] {
        return std::make_shared<QueueV2Bloc>(
            std::make_shared<WatchQueueUseCase>(queueRepository), std::make_shared<LoadMoreQueueUseCase>(queueRepository),
            std::make_shared<DisconnectQueueUseCase>(queueRepository),
            std::make_shared<PayQueueEntryUseCase>(queueRepository),
            std::make_shared<RefundQueueEntryUseCase>(queueRepository),
            std::make_shared<CallQueueEntryUseCase>(queueRepository),
            std::make_shared<CompleteQueueEntryUseCase>(queueRepository),
            std::make_shared<RemoveQueueEntryUseCase>(queueRepository),
            std::make_shared<ReorderQueueEntryUseCase>(queueRepository),
            std::make_shared<SearchPatientsUseCase>(patientsRepository),
            std::make_shared<ArriveQueueEntryUseCase>(queueRepository),
            std::make_shared<AssignReservationPatientUseCase>(queueRepository),
            std::make_shared<CreateReservationUseCase>(std::make_shared<test::ScriptedBookings>()),
            std::make_shared<CreatePatientUseCase>(patientsRepository), std::make_shared<test::CapturingAnalytics>(),
            clientTime, clientTime, test::moneyKeyRandom());
    };
    d.preferences = preferences;
    d.clock = std::shared_ptr<const Clock>(&clientTime, [](const Clock*) {});
    d.timers = &clientTime;
    QWidget window;
    window.resize(1200, 800);
    auto* page = new QueueWindowsPageV2(false, std::move(d), &window);
    page->setGeometry(window.rect());
    window.show();
    // Goes through the cards anew on each call, because a redraw may replace them, and gives an
    // empty text while the card is not there yet.
    const auto nameOf = [page](qint64 id) -> QString {
        for (QueueCardV2* card : page->body()->cards())
            if (card->entry().id == id)
                return card->nameLabel()->text();
        return {};
    };
    // The first list must be on screen before the name changes. Otherwise the new name could
    // arrive with that first load and prove nothing about live updates.
    waitUntil([&] { return nameOf(entry.id) == QStringLiteral("Ali Hassan"); });
    // Editing the fake booking changes the service's data, and the call to changed then announces
    // it. The test never asks the page to reload.
    fake::FakeBooking* b = bookings.find(11, entry.id);
    b->fullName = QStringLiteral("Ali Hassan Jr.");
    bookings.changed(*b);
    waitUntil([&] { return nameOf(entry.id) == QStringLiteral("Ali Hassan Jr."); });
    delete page;
}

} // namespace
} // namespace orv
