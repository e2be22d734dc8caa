#include "features/queue/queue_service_fixture.h"

#include "core/network/http_client.h"
#include "fake_clinical.h"
#include "fake_links.h"
#include "fake_patients.h"

namespace orv {
namespace {

// A clinic day at the local service: what its parts do for each other, and
// the live store over them.
class QueueDayTest : public test::QueueServiceFixture {
protected:
    void SetUp() override
    {
        QueueServiceFixture::SetUp();
        fake::linkServiceParts(patients, clinical, queue);
        store = makeStore();
    }
    void TearDown() override
    {
        store->disconnect();
        QTest::qWait(20);
    }

    HttpResponse post(const QString& path, const Json& body)
    {
        auto answer = test::await(api->http().post(path, body));
        EXPECT_TRUE(answer) << path.toStdString();
        return answer ? *answer : HttpResponse{};
    }
    void watch()
    {
        sub = store->watchQueue().listen([this](const QueueStreamState& s) { last = s; });
        waitUntil([&] { return queue.sockets(11).size() == 1 && last && last->status == QueueConnectionStatus::connected; });
    }
    const QueueEntry* entry(qint64 id) const
    {
        for (const QueueEntry& e : last->entries)
            if (e.id == id)
                return &e;
        return nullptr;
    }

    fake::FakePatients patients{service, &session};
    fake::FakeClinical clinical{service, &session};
    std::shared_ptr<QueueRepositoryImpl> store;
    std::optional<QueueStreamState> last;
    Subscription sub;
};

TEST_F(QueueDayTest, APaidArrivalWaitsAndAClosedVisitCompletesTheEntryWithTheDoctor)
{
    const qint64 arrived = addEntry("present").id;
    const HttpResponse paid =
        post(QStringLiteral("/11/queue/%1/pay/").arg(arrived), Json{{"amount", 25000}, {"payment_method", "card"}});
    EXPECT_EQ(paid.data.value("state", std::string()), "waiting");
    EXPECT_EQ(bookings.find(11, arrived)->state, QStringLiteral("waiting"));
    // A refund leaves the state alone.
    post(QStringLiteral("/11/queue/%1/refund/").arg(arrived), Json{{"amount", 5000}, {"payment_method", "cash"}});
    EXPECT_EQ(bookings.find(11, arrived)->state, QStringLiteral("waiting"));

    patients.addPatient(11, Json{{"id", 7001}, {"full_name", "Zainab Ali"}, {"phone", "+9647712223344"},
                                 {"gender", "female"}, {"age", 34}, {"date_of_birth", nullptr},
                                 {"last_visit_at", nullptr}, {"visits", Json::array()},
                                 {"referrals", Json::array()}, {"documents", Json::array()}});
    const qint64 withDoctor = addEntry("waiting").id;
    const qint64 waiting = addEntry("waiting", "Huda Salman").id;
    // Calling the patient in opens their visit, with its clinical record.
    post(QStringLiteral("/11/queue/%1/call/").arg(withDoctor), Json::object());
    const Json visits = patients.patient(11, 7001)["visits"];
    ASSERT_EQ(visits.size(), 1u);
    EXPECT_TRUE(visits[0]["closed_at"].is_null());
    const qint64 visit = visits[0]["id"].get<qint64>();
    EXPECT_TRUE(clinical.hasVisit(11, visit));
    post(QStringLiteral("/11/patients/7001/visits/%1/close/").arg(visit), Json::object());
    EXPECT_EQ(bookings.find(11, withDoctor)->state, QStringLiteral("done"));
    // Only the entry with the doctor: the same patient waiting again stays.
    EXPECT_EQ(bookings.find(11, waiting)->state, QStringLiteral("waiting"));
}

TEST_F(QueueDayTest, APatientJustCreatedTakesReadingsAtOnceAndItsFileTheDateOfBirth)
{
    const HttpResponse created =
        post(QStringLiteral("/11/patients/"), Json{{"full_name", "Samir Adnan"}, {"phone", "+9647700000123"}});
    const qint64 id = created.data["id"].get<qint64>();
    const HttpResponse reading =
        post(QStringLiteral("/11/patients/%1/data-entry-events/").arg(id),
             Json{{"idempotency_key", "k-1"}, {"component_id", "dob_estimated_v1"}, {"component_version", 1},
                  {"recorded_at", "2026-03-01T10:00:00.000Z"}, {"value", Json{{"date", "1990-01-01"}}}});
    EXPECT_EQ(reading.status, 201);
    // The file takes the recorded date of birth, and its age with it.
    const Json file = patients.patient(11, id);
    EXPECT_EQ(file.value("date_of_birth", Json()), Json("1990-01-01"));
    EXPECT_EQ(file.value("age", Json()), Json(QDate::currentDate().year() - 1990)); // born on a 1 January
}

// A walk-in with a file is checked in before the doctor calls them: their
// readings are taken, and a patient without a file is still refused.
TEST_F(QueueDayTest, APatientWithAFileTakesReadingsBeforeBeingCalledIn)
{
    patients.addPatient(11, Json{{"id", 7002}, {"full_name", "Omar Farouk"}, {"phone", "+9647745550000"},
                                 {"gender", "male"}, {"age", 45}, {"date_of_birth", nullptr},
                                 {"last_visit_at", nullptr}, {"visits", Json::array()},
                                 {"referrals", Json::array()}, {"documents", Json::array()}});
    ASSERT_FALSE(clinical.hasPatient(11, 7002));
    const auto ageOf = [](const char* key) {
        return Json{{"idempotency_key", key}, {"component_id", "age_v1"}, {"component_version", 1},
                    {"recorded_at", "2026-03-01T10:00:00.000Z"}, {"value", Json{{"value", 45}, {"unit", "years"}}}};
    };
    EXPECT_EQ(test::await(api->http().get(QStringLiteral("/11/sync/patients/7002/")))->status, 200);
    EXPECT_EQ(post(QStringLiteral("/11/patients/7002/data-entry-events/"), ageOf("k-2")).status, 201);
    EXPECT_TRUE(clinical.hasPatient(11, 7002));
    auto refused = test::await(api->http().post(QStringLiteral("/11/patients/7999/data-entry-events/"), ageOf("k-3")));
    ASSERT_FALSE(refused);
    ASSERT_TRUE(refused.error().response);
    EXPECT_EQ(refused.error().response->status, 404);
    EXPECT_EQ(refused.error().response->data.value("code", std::string()), "PATIENT_NOT_FOUND");
}

TEST_F(QueueDayTest, OnlyTodaysBookingsReachTodaysQueue)
{
    const qint64 today = addEntry("waiting").id;
    watch();
    ASSERT_TRUE(entry(today));
    // The service sends tomorrow's booking on no channel of today.
    fake::FakeBooking later = bookings.add([&] {
        fake::FakeBooking b = *bookings.find(11, today);
        b.id = 0;
        b.bookingOrder = 0;
        b.callOrder = 0;
        b.state = QStringLiteral("pending");
        b.date = QDate::fromString(queue.today(), Qt::ISODate).addDays(1).toString(Qt::ISODate);
        return b;
    }());
    bookings.changed(later);
    // A frame that carries it anyway does not put it into today's list, and
    // an entry moved to tomorrow leaves it.
    Json frame = fake::FakeQueue::socketEntry(later);
    frame["type"] = "update";
    queue.sendFrame(11, frame);
    Json moved = fake::FakeQueue::socketEntry(*bookings.find(11, today));
    moved["type"] = "update";
    moved["date"] = frame["date"];
    queue.sendFrame(11, moved);
    waitUntil([&] { return !entry(today); });
    EXPECT_FALSE(entry(later.id));
}

// Page 1 holds twenty entries; the rest come from the channel without a
// payment, and are read before they say paid or unpaid.
TEST_F(QueueDayTest, AnEntryBeyondThePageIsReadBeforeItShowsItsPayment)
{
    for (int i = 0; i < 20; ++i)
        addEntry("waiting");
    const qint64 paidLate =
        addEntry("waiting", "Huda Salman",
                 Json{{"collected", 25000}, {"refunded", 0}, {"net", 25000}, {"payment_method", "card"}})
            .id;
    const qint64 unpaidLate = addEntry("present", "Omar Faisal").id;
    service.script(QStringLiteral("GET"), QStringLiteral("/11/queue/{id}/"), {.delay = std::chrono::seconds(1)});
    std::vector<QueueStreamState> states;
    sub = store->watchQueue().listen([&](const QueueStreamState& s) {
        states.push_back(s);
        last = s;
    });
    waitUntil([&] { return last && entry(paidLate) && !entry(paidLate)->paymentRead; });
    EXPECT_FALSE(entry(unpaidLate)->paymentRead);
    // The service holds the read only once it has it: time moves after that.
    const QString paidPath = QStringLiteral("/11/queue/%1/").arg(paidLate);
    waitUntil([&] { return service.countOf(QStringLiteral("GET"), paidPath) == 1; });
    serviceTime.advance(std::chrono::seconds(1));
    waitUntil([&] { return entry(paidLate)->paymentRead && entry(unpaidLate)->paymentRead; });
    EXPECT_EQ(entry(paidLate)->payment->collected, 25000);
    EXPECT_FALSE(entry(unpaidLate)->payment);
    // Never an entry without its payment read as read.
    for (const auto& s : states) {
        for (const QueueEntry& e : s.entries) {
            if (e.id == paidLate && e.paymentRead) {
                EXPECT_TRUE(e.payment);
            }
        }
    }
    // A later snapshot keeps what was read, and asks nothing again.
    const int reads = service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/%1/").arg(paidLate));
    Json entries = Json::array();
    for (const fake::FakeBooking* b : bookings.day(11, queue.today()))
        entries.push_back(fake::FakeQueue::socketEntry(*b));
    const auto before = states.size();
    queue.sendFrame(11, Json{{"type", "snapshot"}, {"entries", entries}});
    waitUntil([&] { return states.size() > before; });
    QTest::qWait(50);
    EXPECT_TRUE(entry(paidLate)->paymentRead);
    EXPECT_EQ(entry(paidLate)->payment->collected, 25000);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("/11/queue/%1/").arg(paidLate)), reads);
}

} // namespace
} // namespace orv
