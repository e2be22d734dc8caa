/*
 * Tests the holder of one day's bookings from event to request and back to state: loading,
 * filtering, creating, editing, cancelling and checking in. Events go in through bloc->add(), and
 * the tests wait on the state or on the service's request counts. To look at the time between
 * request and answer, a test calls hold() before the event, waits for the request to arrive, then
 * calls release(). The patient callback is wrapped so that tests can count record creations and
 * see the age passed to each.
 */
#include "features/reservations/presentation/state/reservation_bloc.h"

#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/reservations/presentation/state/booking_patient.h"

#include "features/reservations/reservation_service_fixture.h"

#include "core/network/http_client.h"

namespace orv {
namespace {

using namespace std::chrono_literals;

const QString kDay = QStringLiteral("2026-03-02");
const QString kNextDay = QStringLiteral("2026-03-03");

// The tab's holder over the real use cases and repositories (patients are
// created through the patients feature), against the local service.
class ReservationBlocTest : public test::ReservationServiceFixture {
protected:
    void SetUp() override
    {
        ReservationServiceFixture::SetUp();
        // The real creation through the patients feature, kept apart so that createCounted() can
        // wrap it.
        viaPatients = bookingPatientsVia(std::make_shared<CreatePatientUseCase>(patientRepository));
        // A plain lambda that only forwards: the coroutine is the member function, so its frame
        // does not depend on the lambda's captures.
        createPatient = [this](std::optional<int> age, QString fullName, QString gender, QString phone) {
            return createCounted(age, std::move(fullName), std::move(gender), std::move(phone));
        };
        bloc = std::make_unique<ReservationBloc>(
            std::make_shared<GetReservationsUseCase>(repository), std::make_shared<CreateReservationUseCase>(repository),
            std::make_shared<UpdateReservationUseCase>(repository), std::make_shared<CancelReservationUseCase>(repository),
            std::make_shared<ArriveReservationUseCase>(repository), createPatient);
        // Counts every state change, which lets the close test prove that none follows.
        QObject::connect(bloc.get(), &StateHolderBase::stateChanged, [this] { ++emits; });
    }

    // Null while the holder is loading from scratch or in error. It points into the current state,
    // so tests call it again after each event.
    const ReservationLoaded* loaded() const { return std::get_if<ReservationLoaded>(&bloc->state()); }
    // Waits for a list with no load running. Creations, edits and check-ins may still be in flight
    // when it returns.
    const ReservationLoaded& settled()
    {
        waitUntil([this] { return loaded() && !loaded()->isListLoading; });
        return *loaded();
    }
    void start()
    {
        bloc->add(ReservationStarted{kDay});
        settled();
    }
    // Holds the next answer of a route until the test advances the service's time.
    void hold(const char* method, const QString& path, std::optional<int> status = std::nullopt, Json body = nullptr)
    {
        // Without a status the service gives its own answer, late. Only the answer is late: the
        // request takes effect on arrival, so a reload in between can already list a booking whose
        // creation is still unanswered.
        service.script(QString::fromLatin1(method), path, {.status = status, .body = std::move(body), .delay = 1s});
    }
    // One step of a second covers the delay hold() sets, so all answers held by then come out
    // together.
    void release() { serviceTime.advance(1s); }
    // Used before release(), so that the request is already being held when the time moves.
    void waitForRequests(const char* method, const QString& path, int count)
    {
        waitUntil([&] { return service.countOf(QString::fromLatin1(method), path) >= count; });
    }
    // The tail carries its own closing slash: id 7 with "cancel/" gives
    // "/11/reservations/7/cancel/".
    QString bookingPath(qint64 id, const char* tail = "") const
    {
        return QStringLiteral("/11/reservations/%1/").arg(id) + QLatin1String(tail);
    }
    static QList<qint64> ids(const ReservationLoaded& s)
    {
        QList<qint64> out;
        for (const auto& r : s.reservations)
            out << r.id;
        return out;
    }
    ReservationCreateRequested createFor(const QString& date) const
    {
        return ReservationCreateRequested{501, date, QStringLiteral("Ali Jabbar"), QStringLiteral("+9647701234567"),
                                          QStringLiteral("male"), std::nullopt};
    }

    // Takes its strings by value, because they must live in the coroutine's frame until the
    // creation is started.
    QCoro::Task<Result<qint64>> createCounted(std::optional<int> age, QString fullName, QString gender, QString phone)
    {
        // Noted before the call, so the list has one entry for each attempt, even one that fails
        // or is still waiting.
        ages << age;
        Result<qint64> created = co_await viaPatients(age, std::move(fullName), std::move(gender), std::move(phone));
        // Grows only once the answer is back. A test can wait on it when the holder has no list in
        // which to show the outcome.
        ++patientAnswers;
        co_return created;
    }

    CreateBookingPatient viaPatients;
    CreateBookingPatient createPatient;
    QList<std::optional<int>> ages;
    int patientAnswers = 0;
    // Declared after the patient callbacks and the list of ages, so it is destroyed before the
    // things its callback uses.
    std::unique_ptr<ReservationBloc> bloc;
    int emits = 0;
};

TEST_F(ReservationBlocTest, StartLoadsTheDayAndEachGuardDropsADuplicate)
{
    const auto a = addBooking(kDay).id;
    const auto b = addBooking(kDay, "present", 7001).id;
    const auto c = addBooking(kDay).id;
    // A booking of the following day, which must stay out of the list loaded for kDay.
    addBooking(kNextDay);
    start();
    EXPECT_EQ(ids(*loaded()), (QList<qint64>{a, b, c}));
    EXPECT_EQ(loaded()->selectedDate, kDay);

    const QString list = QStringLiteral("/11/reservations/");
    // Three separate routes are held, so a creation, an edit and a cancellation are in flight
    // together, each under its own guard.
    hold("POST", list);
    hold("PATCH", bookingPath(c));
    hold("POST", bookingPath(a, "cancel/"));
    bloc->add(createFor(kDay));
    bloc->add(createFor(kDay));
    bloc->add(ReservationUpdateRequested{c, Json{{"notes", "one"}}});
    bloc->add(ReservationUpdateRequested{c, Json{{"notes", "two"}}});
    bloc->add(ReservationCancelRequested{a});
    bloc->add(ReservationCancelRequested{a});
    // A check-in of a booking that is busy, or not in the list, is dropped too.
    bloc->add(ReservationArriveRequested{a});
    // An id that no loaded booking has: the event must neither mark it as busy nor send anything.
    bloc->add(ReservationArriveRequested{424242});
    // Read straight after the events, with no wait: the guards are set while the event is added,
    // which is what stops a second one that follows at once.
    EXPECT_TRUE(loaded()->isCreating && loaded()->isUpdating);
    EXPECT_EQ(loaded()->mutatingIds, QSet<qint64>{a});
    waitForRequests("POST", bookingPath(a, "cancel/"), 1);
    waitForRequests("PATCH", bookingPath(c), 1);
    waitForRequests("POST", list, 1);
    release();
    waitUntil([this] { return !loaded()->isCreating && !loaded()->isUpdating && loaded()->mutatingIds.isEmpty(); });
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), list), 1);
    EXPECT_EQ(service.countOf(QStringLiteral("PATCH"), bookingPath(c)), 1);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), bookingPath(a, "cancel/")), 1);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), bookingPath(a, "arrive/")), 0);
    // Answers replace their booking in place; the creation goes to the end.
    EXPECT_EQ(ids(*loaded()).mid(0, 3), (QList<qint64>{a, b, c}));
    // The three bookings of the day plus the one created; the duplicate request would have made
    // five.
    EXPECT_EQ(loaded()->count(), 4);
    EXPECT_EQ(loaded()->reservations.at(0).status, ReservationStatus::cancelled);
    // The first edit wins: "two" was dropped, not queued behind it.
    EXPECT_EQ(loaded()->reservations.at(2).notes, QStringLiteral("one"));
    EXPECT_FALSE(loaded()->actionError || loaded()->updateError || loaded()->createError);
}

TEST_F(ReservationBlocTest, ADateChangeAndAFilterChangeBothLoadAndTheLastAnswerWins)
{
    addBooking(kDay);
    const auto nextPending = addBooking(kNextDay).id;
    const auto nextCancelled = addBooking(kNextDay, "cancelled").id;
    start();
    const QString list = QStringLiteral("/11/reservations/");
    // Catches only the next list request, the one for the new date. The filter's request after it
    // is answered without delay, so the answers come back in reverse order.
    hold("GET", list);
    bloc->add(ReservationDateChanged{kNextDay});
    EXPECT_EQ(loaded()->selectedDate, kNextDay);
    EXPECT_TRUE(loaded()->isListLoading);
    bloc->add(ReservationStateFilterChanged{QStringLiteral("cancelled")});
    // The filter's load answers first, then the held date load lands last.
    waitUntil([this] { return !loaded()->isListLoading; });
    EXPECT_EQ(ids(*loaded()), QList<qint64>{nextCancelled});
    release();
    // The late answer was asked for without a filter, so it brings back both bookings of the day.
    waitUntil([&] { return ids(*loaded()).size() == 2; });
    EXPECT_EQ(ids(*loaded()), (QList<qint64>{nextPending, nextCancelled}));
    EXPECT_EQ(loaded()->selectedDate, kNextDay);
    // The filter goes back to none with the late answer, so the state describes the list it really
    // shows.
    EXPECT_FALSE(loaded()->selectedStateFilter);
    QStringList queries;
    for (const auto& r : service.requests())
        queries << r.query;
    // The second query still has no state, while the third carries both the new date and the
    // filter: the date was already in the state when the filter changed.
    EXPECT_EQ(queries, (QStringList{QStringLiteral("booking_source=reservation&date=2026-03-02"),
                                    QStringLiteral("booking_source=reservation&date=2026-03-03"),
                                    QStringLiteral("booking_source=reservation&date=2026-03-03&state=cancelled")}));
}

TEST_F(ReservationBlocTest, AFailedLoadRemembersTheFilterAndTheRetryUsesIt)
{
    const auto cancelled = addBooking(kDay, "cancelled").id;
    addBooking(kDay);
    service.script(QStringLiteral("GET"), QStringLiteral("/11/reservations/"), {.status = 500});
    bloc->add(ReservationStarted{kDay});
    waitUntil([this] { return std::holds_alternative<ReservationError>(bloc->state()); });
    bloc->add(ReservationStateFilterChanged{QStringLiteral("cancelled")});
    // Changing the filter in the error state starts no load and leaves the error showing; the
    // choice is kept for the next try.
    EXPECT_TRUE(std::holds_alternative<ReservationError>(bloc->state()));
    bloc->add(ReservationRefreshRequested{});
    EXPECT_TRUE(std::holds_alternative<ReservationLoading>(bloc->state()));
    // The day has two bookings. Getting just the cancelled one shows that the retry sent the
    // remembered filter.
    EXPECT_EQ(ids(settled()), QList<qint64>{cancelled});
    EXPECT_EQ(loaded()->selectedStateFilter, QStringLiteral("cancelled"));
}

// The rows run on one holder and one service, so bookings made by earlier rows are still there. In
// the last row the list starts with 4, one added and three created, and stays at 4.
TEST_F(ReservationBlocTest, ACreationIsAppendedOnlyWhenItsDayAndStateAreShown)
{
    addBooking(kDay);
    start();
    struct Case {
        const char* what;
        std::optional<QString> filter;
        QString date;
        bool appended;
    };
    const Case cases[] = {
        {"same day, all states", std::nullopt, kDay, true},
        {"same day, pending shown", QStringLiteral("pending"), kDay, true},
        {"same day, only cancelled shown", QStringLiteral("cancelled"), kDay, false},
        {"another day", std::nullopt, kNextDay, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bloc->add(ReservationStateFilterChanged{c.filter});
        // Taken after the filter's own load has finished, as that load would otherwise change the
        // count being compared.
        const qsizetype before = settled().count();
        bloc->add(createFor(c.date));
        waitUntil([this] { return !loaded()->isCreating; });
        // The created booking is reported even when the list does not take it in.
        ASSERT_TRUE(loaded()->lastCreated);
        EXPECT_EQ(loaded()->lastCreated->date, c.date);
        EXPECT_EQ(loaded()->count(), before + (c.appended ? 1 : 0));
        if (c.appended) {
            EXPECT_EQ(loaded()->reservations.last().id, loaded()->lastCreated->id);
        }
    }
}

TEST_F(ReservationBlocTest, ARefusedEditFillsTheActionSlotOnlyWhenNoLongerEditable)
{
    const auto pending = addBooking(kDay).id;
    const auto present = addBooking(kDay, "present", 7001).id;
    start();
    // The service refuses this edit because the booking is already present, and the refusal is
    // told in both error slots.
    bloc->add(ReservationUpdateRequested{present, Json{{"notes", "x"}}});
    waitUntil([this] { return loaded()->updateError.has_value(); });
    const Failure invalidState{FailureKind::Validation, QStringLiteral("RESERVATION_INVALID_STATE")};
    EXPECT_EQ(loaded()->updateError, invalidState);
    EXPECT_EQ(loaded()->actionError, invalidState);

    // Each slot has its own dismissal; one event does not clear the other's error.
    bloc->add(ReservationActionErrorDismissed{});
    bloc->add(ReservationUpdateErrorDismissed{});
    EXPECT_FALSE(loaded()->actionError || loaded()->updateError);
    service.script(QStringLiteral("PATCH"), bookingPath(pending),
                   {.status = 422, .body = Json{{"code", "VALIDATION_ERROR"}}});
    bloc->add(ReservationUpdateRequested{pending, Json{{"notes", "x"}}});
    waitUntil([this] { return loaded()->updateError.has_value(); });
    EXPECT_EQ(loaded()->updateError, (Failure{FailureKind::Validation, QStringLiteral("VALIDATION_ERROR")}));
    // An ordinary refusal of the input concerns the edit alone, since the booking itself can still
    // be changed.
    EXPECT_FALSE(loaded()->actionError);
    EXPECT_FALSE(loaded()->isUpdating);
}

TEST_F(ReservationBlocTest, ACheckInCreatesOnePatientRecordAcrossAFailedArriveAndItsRetry)
{
    // Has no patient and an age written as "30.4", which reaches the patient callback as the whole
    // number 30.
    const auto id = addBooking(kDay, "pending", std::nullopt, "30.4").id;
    const auto linked = addBooking(kDay, "pending", 7500, 0).id;
    start();
    // Only the check-in is scripted to fail. The patient record before it is created normally, so
    // the failure falls between the two steps.
    service.script(QStringLiteral("POST"), bookingPath(id, "arrive/"), {.status = 503, .body = Json{{"code", "BUSY"}}});
    bloc->add(ReservationArriveRequested{id});
    waitUntil([this] { return loaded()->actionError.has_value(); });
    EXPECT_EQ(loaded()->actionError, (Failure{FailureKind::Server, QStringLiteral("BUSY")}));
    // The busy mark must go after a failure too, or the retry below would be dropped as a
    // duplicate.
    EXPECT_TRUE(loaded()->mutatingIds.isEmpty());
    EXPECT_EQ(patients.patientCount(11), 1);

    bloc->add(ReservationArriveRequested{id});
    waitUntil([this] { return loaded()->reservations.first().status == ReservationStatus::present; });
    // Still one record: the retry used the patient made by the failed try, and the request body
    // checked next names that patient.
    EXPECT_EQ(patients.patientCount(11), 1);
    EXPECT_EQ(service.requests().last().json, (Json{{"patient_id", *loaded()->reservations.first().patientId}}));
    EXPECT_FALSE(loaded()->actionError);
    // A single entry means the creation callback ran once over both tries.
    EXPECT_EQ(ages, QList<std::optional<int>>{30});

    // A booking that already has its patient checks in with that one.
    bloc->add(ReservationArriveRequested{linked});
    waitUntil([this] { return loaded()->reservations.last().status == ReservationStatus::present; });
    // The booking keeps the id it came with, and the patient count does not grow.
    EXPECT_EQ(loaded()->reservations.last().patientId, 7500);
    EXPECT_EQ(patients.patientCount(11), 1);
}

TEST_F(ReservationBlocTest, APatientRecordThatCameBackWithoutAListIsReusedByTheNextTry)
{
    // An age that is not a number is passed on as no age at all, and does not stop the check-in.
    const auto id = addBooking(kDay, "pending", std::nullopt, "abc").id;
    start();
    hold("POST", QStringLiteral("/11/patients/"));
    bloc->add(ReservationArriveRequested{id});
    waitForRequests("POST", QStringLiteral("/11/patients/"), 1);
    // The list fails to reload while the record is being created.
    service.script(QStringLiteral("GET"), QStringLiteral("/11/reservations/"), {.status = 500});
    bloc->add(ReservationRefreshRequested{});
    waitUntil([this] { return std::holds_alternative<ReservationError>(bloc->state()); });
    release();
    // The holder is in error here and has no list to watch, so the wait is on the wrapped
    // callback.
    waitUntil([this] { return patientAnswers == 1; });
    // With no list loaded the check-in stops after the record is made; the patient is kept for
    // later but no arrival is sent.
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), bookingPath(id, "arrive/")), 0);

    bloc->add(ReservationRefreshRequested{});
    // The interrupted check-in must not come back as a busy mark, which would block the booking
    // for good.
    EXPECT_TRUE(settled().mutatingIds.isEmpty());
    bloc->add(ReservationArriveRequested{id});
    waitUntil([this] { return loaded()->reservations.first().status == ReservationStatus::present; });
    EXPECT_EQ(patients.patientCount(11), 1);
    // One attempt in all, so the second check-in took the record made before the list was lost.
    EXPECT_EQ(ages, QList<std::optional<int>>{std::nullopt});
}

TEST_F(ReservationBlocTest, AReloadKeepsTheGuardsOfRequestsStillInFlight)
{
    const auto a = addBooking(kDay).id;
    start();
    hold("POST", QStringLiteral("/11/reservations/"));
    hold("POST", bookingPath(a, "cancel/"));
    hold("PATCH", bookingPath(a));
    bloc->add(createFor(kDay));
    bloc->add(ReservationCancelRequested{a});
    // Edits and cancellations have separate guards, so this edit goes out although the same
    // booking is being cancelled.
    bloc->add(ReservationUpdateRequested{a, Json{{"full_name", "Zainab A. Ali"}}});
    waitForRequests("POST", bookingPath(a, "cancel/"), 1);
    waitForRequests("PATCH", bookingPath(a), 1);
    waitForRequests("POST", QStringLiteral("/11/reservations/"), 1);

    bloc->add(ReservationRefreshRequested{});
    // The reload puts a new list in the state, but the marks of the three unanswered requests have
    // to be carried over into it.
    const ReservationLoaded& fresh = settled();
    EXPECT_TRUE(fresh.isCreating);
    EXPECT_TRUE(fresh.isUpdating);
    EXPECT_EQ(fresh.mutatingIds, QSet<qint64>{a});
    // The new booking may already be in the list, yet it is not reported as created until its own
    // answer comes.
    EXPECT_FALSE(fresh.lastCreated);
    // The guards still hold after the reload.
    bloc->add(ReservationCancelRequested{a});
    bloc->add(createFor(kDay));

    release();
    waitUntil([this] { return !loaded()->isCreating && !loaded()->isUpdating && loaded()->mutatingIds.isEmpty(); });
    ASSERT_TRUE(loaded()->lastCreated);
    // The reload already listed the new booking: it is not added twice.
    EXPECT_EQ(loaded()->count(), 2);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), bookingPath(a, "cancel/")), 1);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/11/reservations/")), 1);
}

TEST_F(ReservationBlocTest, NothingIsEmittedAfterClose)
{
    addBooking(kDay);
    start();
    hold("POST", QStringLiteral("/11/reservations/"));
    bloc->add(createFor(kDay));
    waitForRequests("POST", QStringLiteral("/11/reservations/"), 1);
    // Closed with the creation still unanswered, so its answer arrives at a holder that must
    // ignore it.
    bloc->close();
    // Counted after close(), so that only later emissions can make the final comparison fail.
    const int before = emits;
    release();
    // A later round trip on the same client: the held answer has come by then.
    test::await(repository->getReservations(kDay, std::nullopt));
    bloc->add(ReservationRefreshRequested{});
    EXPECT_EQ(emits, before);
    // The flag stays as it was at closing: the late answer did not touch the state, even silently.
    EXPECT_TRUE(loaded()->isCreating);
}

} // namespace
} // namespace orv
