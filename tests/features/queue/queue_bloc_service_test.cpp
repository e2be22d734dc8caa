/*
 * Runs the queue bloc over the data-layer repositories against a local service and checks which
 * requests arrive there, in what order and with which idempotency keys. A test adds events to the
 * bloc and then waits until the state or the service's log shows the outcome, since answers come
 * over a connection and not within the call. Two clocks are moved by hand: serviceTime releases
 * answers the service was told to delay, and clientTime drives the client's time-outs. The
 * scenarios cover walk-ins, lost payment answers, repeated check-ins and the check-in modal's
 * patient lookup.
 */
#include "features/queue/presentation/state/queue_v2_bloc.h"

#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/data/repositories/patient_repository_impl.h"
#include "features/patients/domain/usecases/patient_use_cases.h"
#include "features/queue/presentation/widgets/queue_arrive_existing_modal_v2.h"
#include "features/queue/queue_bloc_doubles.h"
#include "features/queue/queue_service_fixture.h"
#include "features/reservations/data/datasources/reservation_remote_data_source.h"
#include "features/reservations/data/repositories/reservation_repository_impl.h"
#include "features/reservations/domain/usecases/reservation_use_cases.h"

#include "core/analytics/analytics_service.h"
#include "fake_patients.h"

namespace orv {
namespace {

using namespace std::chrono_literals;

// Shares its national digits with the stored "+964 780 111 2233" and differs from "+9647801112299"
// in the last two digits, so the tests can tell a match from a near miss.
const QString kWalkInPhone = QStringLiteral("+9647801112233");

// The page's holder over the real store, patients and bookings at the local
// service: the requests it makes, in the order the service saw them.
class QueueBlocServiceTest : public test::QueueServiceFixture {
protected:
    void SetUp() override
    {
        // The store, the api and the preferences used below come from the base fixture, so its
        // SetUp runs first.
        QueueServiceFixture::SetUp();
        store = makeStore();
        auto patientRepository = std::make_shared<PatientRepositoryImpl>(
            std::make_shared<PatientRemoteDataSourceImpl>(api->http(), clientTime), preferences);
        auto bookingRepository = std::make_shared<ReservationRepositoryImpl>(
            std::make_shared<ReservationRemoteDataSourceImpl>(api->http()), preferences);
        // The queue use cases share one store, while patients and bookings go through repositories
        // of their own. Analytics is a no-op here, so these tests say nothing about captured
        // events.
        bloc = std::make_unique<QueueV2Bloc>(
            std::make_shared<WatchQueueUseCase>(store), std::make_shared<LoadMoreQueueUseCase>(store),
            std::make_shared<DisconnectQueueUseCase>(store), std::make_shared<PayQueueEntryUseCase>(store),
            std::make_shared<RefundQueueEntryUseCase>(store), std::make_shared<CallQueueEntryUseCase>(store),
            std::make_shared<CompleteQueueEntryUseCase>(store), std::make_shared<RemoveQueueEntryUseCase>(store),
            std::make_shared<ReorderQueueEntryUseCase>(store),
            std::make_shared<SearchPatientsUseCase>(patientRepository), std::make_shared<ArriveQueueEntryUseCase>(store),
            std::make_shared<AssignReservationPatientUseCase>(store),
            std::make_shared<CreateReservationUseCase>(bookingRepository),
            std::make_shared<CreatePatientUseCase>(patientRepository), std::make_shared<NoopAnalyticsService>(),
            clientTime, clientTime, test::moneyKeyRandom());
    }
    void TearDown() override
    {
        // Closed while the base fixture's service still exists. The event loop then runs for 20 ms
        // so that work already queued can finish before the members are destroyed.
        bloc->close();
        QTest::qWait(20);
    }

    void start()
    {
        // A loaded state alone is not enough to go on: later steps count on frames arriving over
        // the socket, so the wait also asks for exactly one open socket and the connected status.
        bloc->add(QueueV2Started{});
        waitUntil([&] { return loaded() && queue.sockets(11).size() == 1 && loaded()->connectionStatus ==
                                                                              QueueConnectionStatus::connected; });
    }
    // Null while the state is loading, forbidden or an error. The pointer leads into the bloc's
    // current state, so fetch it again after an event and do not keep it.
    const QueueV2Loaded* loaded() const { return std::get_if<QueueV2Loaded>(&bloc->state()); }
    // What the holder asked of the service beyond the queue's own page.
    QStringList asked() const
    {
        QStringList out;
        for (const QString& line : sent()) {
            // Only GETs below /11/queue/ are left out; a POST there, such as a payment, stays in
            // the list. The query is cut off, so a search reads "GET /11/patients/search/"
            // whatever was looked for.
            if (!line.startsWith(QLatin1String("WS")) && !line.startsWith(QLatin1String("GET /11/queue/")))
                out << line.section(QLatin1Char('?'), 0, 0);
        }
        return out;
    }
    void submitWalkIn(std::optional<qint64> known = std::nullopt)
    {
        bloc->add(QueueV2NewPatientSubmitted{501, QStringLiteral("Omar Faisal"), kWalkInPhone, QStringLiteral("male"),
                                             known});
    }
    void waitForWalkIn()
    {
        // The entry id shows that the booking went through and the cleared flag that no walk-in is
        // still running. Either one alone could hold too early.
        waitUntil([&] { return loaded() && loaded()->newPatientEntryId && !loaded()->isCreatingNewPatient; });
    }
    void addPatient(qint64 id, const char* phone)
    {
        // The name differs from the submitted "Omar Faisal", so a match in these tests comes from
        // the phone.
        patients.addPatient(11, Json{{"id", id}, {"full_name", "Omar F."}, {"phone", phone}, {"gender", "male"}});
    }

    fake::FakePatients patients{service, &session};
    std::shared_ptr<QueueRepositoryImpl> store;
    // Declared last and so destroyed first, before the store and the patients it works with.
    std::unique_ptr<QueueV2Bloc> bloc;
};

// The stored phone ends in 99 and the submitted one in 33, so the lookup finds nobody and the
// walk-in runs its full road of four requests.
TEST_F(QueueBlocServiceTest, AWalkInWithANewPhoneIsBookedSearchedCreatedAndCheckedIn)
{
    addPatient(61, "+9647801112299");
    start();
    submitWalkIn();
    waitForWalkIn();
    const auto id = *loaded()->newPatientEntryId;
    EXPECT_EQ(asked(), (QStringList{QStringLiteral("POST /11/reservations/"), QStringLiteral("GET /11/patients/search/"),
                                    QStringLiteral("POST /11/patients/"),
                                    QStringLiteral("POST /11/reservations/%1/arrive/").arg(id)}));
    // Counted from the end: the check-in is last, the new patient before it, the search third. The
    // query carries the digits without the plus sign.
    EXPECT_EQ(service.requests().at(service.requests().size() - 3).query, QStringLiteral("q=9647801112233"));
    // The channel's frames bring it in once, present.
    waitUntil([&] { return loaded()->entry(id) && loaded()->entry(id)->state == QueueEntryState::present; });
    // Counted, not just looked up: the booking's answer and the channel both report this entry,
    // and together they must leave one row.
    EXPECT_EQ(std::count_if(loaded()->entries.begin(), loaded()->entries.end(),
                            [id](const QueueEntry& e) { return e.id == id; }),
              1);
    EXPECT_FALSE(loaded()->arriveRetry);
}

// The patient is stored with spaces and submitted without them, and still matches. The walk-in
// then stops at the chooser, so there are two requests and neither a new patient nor a check-in.
TEST_F(QueueBlocServiceTest, AKnownPhoneEitherNamesThePatientInTheBookingOrAsksTheChooser)
{
    addPatient(61, "+964 780 111 2233");
    start();
    submitWalkIn();
    waitForWalkIn();
    ASSERT_TRUE(loaded()->walkInDisambiguation);
    EXPECT_EQ(loaded()->walkInDisambiguation->candidates.size(), 1);
    EXPECT_EQ(loaded()->walkInDisambiguation->candidates.first().id, 61);
    EXPECT_EQ(asked(), (QStringList{QStringLiteral("POST /11/reservations/"), QStringLiteral("GET /11/patients/search/")}));
    bloc->add(QueueV2WalkInDisambiguationConsumed{});
    EXPECT_FALSE(loaded()->walkInDisambiguation);

    // The booking answers with its patient: checked in at once, the known id unused.
    service.clearLog();
    reservations.linkPhone(QStringLiteral("+9647501112233"), 61);
    bloc->add(QueueV2NewPatientSubmitted{501, QStringLiteral("Noor Hadi"), QStringLiteral("+9647501112233"),
                                         QStringLiteral("female"), 99});
    // Waits for the two requests as well as the flag, because newPatientEntryId may still hold the
    // entry of the first walk-in.
    waitUntil([&] { return loaded() && !loaded()->isCreatingNewPatient && asked().size() == 2; });
    const auto id = *loaded()->newPatientEntryId;
    EXPECT_EQ(asked(), (QStringList{QStringLiteral("POST /11/reservations/"),
                                    QStringLiteral("POST /11/reservations/%1/arrive/").arg(id)}));
    EXPECT_EQ(service.requests().last().json["patient_id"], 61);
}

// The service holds the payment back while the page is refreshed and the same Confirm is repeated.
// The busy mark has to survive the refresh, since it is what stops a second request.
TEST_F(QueueBlocServiceTest, APaymentRebuiltMidRequestIsSentOnce)
{
    const qint64 id = addEntry("waiting").id;
    start();
    service.script(QStringLiteral("POST"), QStringLiteral("/11/queue/{id}/pay/"), {.delay = 1s});
    bloc->add(QueueV2PayRequested{id, 25000, QString(), PaymentMethod::cash});
    // The refresh must meet a payment the service already has, not one still on its way.
    waitUntil([&] { return service.countOf(QStringLiteral("POST"), QStringLiteral("/11/queue/%1/pay/").arg(id)) == 1; });
    bloc->add(QueueV2RefreshRequested{});
    waitUntil([&] { return loaded() && queue.sockets(11).size() == 1; });
    EXPECT_TRUE(loaded()->mutatingIds.contains(id));
    bloc->add(QueueV2PayRequested{id, 25000, QString(), PaymentMethod::cash});
    serviceTime.advance(1s);
    waitUntil([&] { return loaded() && loaded()->mutatingIds.isEmpty(); });
    // A second request would show up with some delay, so the event loop gets a moment before the
    // count.
    QTest::qWait(50);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/11/queue/%1/pay/").arg(id)), 1);
}

// A charge that reached the service while its answer was lost is taken once:
// the toolkit's own resend after a dropped connection and the dialog's retry
// after a time-out carry the dialog's key, and the service answers them with
// the first charge.
TEST_F(QueueBlocServiceTest, AMoneyRequestWhoseAnswerWasLostIsTakenOnce)
{
    struct Case {
        const char* name;
        bool refund;
        bool timesOut;
        // Filled in by the loop below, as the id is known once the entry has been added.
        qint64 id = 0;
    };
    std::vector<Case> cases = {
        {"pay, connection dropped", false, false},
        {"pay, timed out and retried", false, true},
        {"refund, connection dropped", true, false},
        {"refund, timed out and retried", true, true},
    };
    // A refund needs something collected: its cases start at 25000 taken and give 5000 back.
    const Json paid25000{{"collected", 25000}, {"refunded", 0}, {"net", 25000}, {"payment_method", "cash"}};
    // Added before start(), so the first page lists them; the bloc sends nothing for an entry it
    // does not list.
    for (Case& c : cases)
        c.id = c.refund ? addEntry("waiting", "Zainab Ali", paid25000).id : addEntry("waiting").id;
    start();
    // Names the dialog a request comes from. The same number again is a retry and keeps its key, a
    // new number is a new payment with a new key.
    quint64 dialog = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString route = QStringLiteral("/11/queue/%1/%2/").arg(c.id).arg(c.refund ? u"refund" : u"pay");
        // Read from the service's log, so resends made below the bloc are counted too. A missing
        // header becomes an empty string, which the check on the first key catches.
        const auto keysSent = [&] {
            QStringList keys;
            for (const auto& r : service.requests())
                if (r.method == QLatin1String("POST") && r.path.endsWith(route))
                    keys << r.headers.value(idempotencyKeyHeader()).value_or(QString());
            return keys;
        };
        const auto ask = [&](quint64 from) {
            if (c.refund)
                bloc->add(QueueV2RefundRequested{c.id, 5000, QString(), PaymentMethod::cash, from});
            else
                bloc->add(QueueV2PayRequested{c.id, 25000, QString(), PaymentMethod::cash, from});
        };
        // Dereferences the loaded state, so the waits below call it after settled(), which has
        // checked that there is one.
        const auto error = [&] { return c.refund ? loaded()->refundError : loaded()->payError; };
        const auto settled = [&] { return loaded() && !loaded()->mutatingIds.contains(c.id); };
        ++dialog;
        if (c.timesOut) {
            service.script(QStringLiteral("POST"), route, {.delay = 10min});
            ask(dialog);
            // The request must have reached the service before the clock moves; otherwise this
            // would be a request that was never taken, not a lost answer.
            waitUntil([&] { return keysSent().size() == 1; });
            // The client gives up by its own clock while the service, whose clock stands still,
            // holds the answer for its ten minutes. The 31 s have to exceed the client's limit.
            clientTime.advance(31s);
            waitUntil([&] { return settled() && error(); });
            ask(dialog);
        } else {
            // One ask is enough here: the second request the wait below expects is the resend.
            service.script(QStringLiteral("POST"), route, {.drop = true});
            ask(dialog);
        }
        waitUntil([&] { return settled() && !error() && keysSent().size() >= 2; });
        const QStringList keys = keysSent();
        EXPECT_FALSE(keys.first().isEmpty());
        EXPECT_EQ(keys.count(keys.first()), keys.size()) << "one key for the dialog and its retries";
        // Copied out, because the next event may replace the state it comes from.
        const Payment taken = *loaded()->entry(c.id)->payment;
        // Taken twice, a refund would read 10000 and a payment 50000.
        EXPECT_EQ(c.refund ? taken.refunded : taken.collected, c.refund ? 5000 : 25000) << "taken once";

        // Another dialog is another payment, with its own key.
        ++dialog;
        ask(dialog);
        waitUntil([&] { return keysSent().size() == keys.size() + 1 && settled(); });
        EXPECT_NE(keysSent().last(), keys.first());
    }
}

// The first check-in fails after its patient was created. The second Confirm must go on with that
// patient, giving one create and two check-ins.
TEST_F(QueueBlocServiceTest, AFailedCheckInTriedAgainReusesThePatientItCreated)
{
    const qint64 id = addEntry("pending").id;
    // Taken as a baseline, so the check is on the increase and not on a fixed number of patients.
    const int before = patients.patientCount(11);
    start();
    service.script(QStringLiteral("POST"), QStringLiteral("/11/reservations/{id}/arrive/"),
                   {.status = 500, .body = Json{{"code", "SERVER_ERROR"}}});
    bloc->add(QueueV2ArriveRequested{id});
    waitUntil([&] { return loaded() && loaded()->actionError; });
    bloc->add(QueueV2ArriveRequested{id});
    waitUntil([&] { return loaded() && loaded()->entry(id)->state == QueueEntryState::present; });
    EXPECT_EQ(patients.patientCount(11), before + 1);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/11/patients/")), 1);
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("/11/reservations/%1/arrive/").arg(id)), 2);
}

// The check-in modal's lookup at the service: a booking's phone in any of
// its forms finds the patients stored in any form, and only those.
TEST_F(QueueBlocServiceTest, TheCheckInModalFindsTheSamePatientsWhateverFormThePhoneIsWrittenIn)
{
    // One number in three forms, and 64 with other last digits as the patient that must stay out.
    addPatient(61, "+9647712223344");
    addPatient(62, "07712223344");
    addPatient(63, "7712223344");
    addPatient(64, "07712220000");
    fake::FakeBooking& booked = addEntry("pending", "Sara Kareem");
    const qint64 id = booked.id;
    start();
    auto search = std::make_shared<SearchPatientsUseCase>(std::make_shared<PatientRepositoryImpl>(
        std::make_shared<PatientRemoteDataSourceImpl>(api->http(), clientTime), preferences));
    for (const char* phone : {"+964 771 222 3344", "0771 222 3344", "771 222 3344"}) {
        // A copy takes the phone form under test; the bloc's own entry stays as it is.
        QueueEntry entry = *loaded()->entry(id);
        entry.phone = QString::fromLatin1(phone);
        QWidget window;
        window.resize(900, 700);
        // The window is its parent and deletes it at the end of each round, so the raw pointer
        // needs no delete.
        auto* modal = new QueueArriveExistingModalV2(bloc.get(), search, entry, false, {}, std::nullopt, false, false,
                                                     {}, &window);
        waitUntil([&] { return modal->step() != QueueArriveExistingModalV2::Step::checking; });
        ASSERT_EQ(modal->step(), QueueArriveExistingModalV2::Step::matches) << phone;
        QList<qint64> found;
        for (const Patient& p : modal->matches())
            found << p.id;
        // Comparing lists also fixes the order in which the matches are shown.
        EXPECT_EQ(found, (QList<qint64>{61, 62, 63})) << phone;
    }
}

} // namespace
} // namespace orv
