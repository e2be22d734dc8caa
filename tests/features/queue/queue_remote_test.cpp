/*
 * Checks the queue's REST data source against the local fake service: which request each call
 * sends, how its answer is read, and how failures come out. A test adds bookings through the
 * fixture, awaits a call on `remote`, then compares the returned value and the service's request
 * log. Failures take two paths: an error status comes back as the error side of the answer, while
 * a success status with an unreadable body throws from the awaited task. Where the whole log is
 * compared, earlier requests have to be cleared from it first.
 */
#include "features/queue/queue_service_fixture.h"

#include <functional>

namespace orv {
namespace {

class QueueRemoteTest : public test::QueueServiceFixture {};

TEST_F(QueueRemoteTest, EachOperationSendsItsMethodPathAndBodyAndReadsTheEntry)
{
    const qint64 id = addEntry("present").id;
    const QString q = QStringLiteral("/11/queue/%1/").arg(id);
    const QString r = QStringLiteral("/11/reservations/%1/").arg(id);
    using Entry = std::function<QCoro::Task<QueueHttpAnswer<QueueEntryModel>>()>;
    struct Case {
        const char* what;
        Entry call;
        QString request;
        // Null where the call sends no body; it dumps as "null", and so does the logged request
        // then.
        Json body;
        const char* state;
    };
    // The cases share one entry and run in this order, each starting from the state the one before
    // left: present, then waiting once paid, in_progress once called, done once completed. Moving
    // a case changes the states expected after it.
    const Case cases[] = {
        {"one entry", [&] { return remote->fetchSingleEntry(11, id); }, QStringLiteral("GET ") + q, nullptr, "present"},
        {"link a patient", [&] { return remote->assignPatient(11, id, 7002); }, QStringLiteral("PATCH ") + r + QStringLiteral("patient/"),
         Json{{"patient_id", 7002}}, "present"},
        {"pay by card", [&] { return remote->pay(11, id, 25000, QStringLiteral("Visit"), PaymentMethod::card, QString()); },
         QStringLiteral("POST ") + q + QStringLiteral("pay/"),
         Json::parse(R"({"amount":25000,"description":"Visit","payment_method":"card"})"), "waiting"},
        {"refund in cash", [&] { return remote->refund(11, id, 5000, QString(), PaymentMethod::cash, QString()); },
         QStringLiteral("POST ") + q + QStringLiteral("refund/"), Json::parse(R"({"amount":5000,"description":"","payment_method":"cash"})"),
         "waiting"},
        {"call in", [&] { return remote->call(11, id); }, QStringLiteral("POST ") + q + QStringLiteral("call/"), nullptr, "in_progress"},
        {"complete", [&] { return remote->complete(11, id); }, QStringLiteral("POST ") + q + QStringLiteral("complete/"), nullptr, "done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        service.clearLog();
        const auto answer = test::await(c.call());
        ASSERT_TRUE(answer) << answer.error().message.toStdString();
        EXPECT_EQ(answer->id, id);
        EXPECT_EQ(answer->state, QString::fromLatin1(c.state));
        ASSERT_EQ(sent(), QStringList{c.request});
        // dump() keeps the key order, so this compares it too.
        EXPECT_EQ(service.requests().first().json.dump(), c.body.dump());
    }
    // Read back once all cases have run: 25000 collected less 5000 refunded leaves 20000 net, and
    // the patient is the 7002 linked in the second case, not the 7001 that `addEntry` gave.
    const auto paid = test::await(remote->fetchSingleEntry(11, id));
    ASSERT_TRUE(paid && paid->payment);
    EXPECT_EQ(paid->payment->collected, 25000);
    EXPECT_EQ(paid->payment->net, 20000);
    EXPECT_EQ(paid->patient, 7002);
}

TEST_F(QueueRemoteTest, PagesAreOfTwentyAndCheckInAndRemovalGoThroughTheReservation)
{
    for (int i = 0; i < 23; ++i)
        addEntry();
    const auto page = test::await(remote->fetchPage(11, 2));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->total, 23);
    EXPECT_EQ(page->results.size(), 3);
    EXPECT_EQ(sent(), QStringList{QStringLiteral("GET /11/queue/?page=2&page_size=20")});

    // This entry is still pending and has no patient; arriving is what makes it present and gives
    // it patient 7003.
    const qint64 id = page->results.first().id;
    service.clearLog();
    const auto arrived = test::await(remote->arrive(11, id, 7003));
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->state, QStringLiteral("present"));
    EXPECT_EQ(arrived->patient, 7003);
    // Any success status will do whatever the body holds.
    service.script(QStringLiteral("POST"), QStringLiteral("/11/reservations/{id}/cancel/"),
                   {.status = 204, .body = Json::parse(R"({"id": "not an entry"})")});
    EXPECT_TRUE(test::await(remote->remove(11, id)));
    EXPECT_EQ(sent(), (QStringList{QStringLiteral("POST /11/reservations/%1/arrive/").arg(id),
                                   QStringLiteral("POST /11/reservations/%1/cancel/").arg(id)}));
    EXPECT_EQ(service.requests().first().json.dump(), R"({"patient_id":7003})");
    EXPECT_TRUE(service.requests().last().json.is_null());
}

TEST_F(QueueRemoteTest, ReorderAnswersEveryEntryTheServiceMoved)
{
    const qint64 a = addEntry("waiting").id;
    const qint64 b = addEntry("waiting").id;
    const qint64 c = addEntry("waiting").id;
    // Putting c first shifts the other two, so the answer holds three entries in their new order
    // c, a, b, though the request names only one.
    const auto moved = test::await(remote->reorder(11, c, 1));
    ASSERT_TRUE(moved);
    ASSERT_EQ(moved->size(), 3);
    EXPECT_EQ(moved->at(0).id, c);
    EXPECT_EQ(moved->at(0).callOrder, 1);
    EXPECT_EQ(moved->at(1).id, a);
    EXPECT_EQ(moved->at(2).id, b);
    EXPECT_EQ(service.requests().last().json.dump(), QStringLiteral(R"({"reservation_id":%1,"call_order":1})").arg(c).toStdString());
}

TEST_F(QueueRemoteTest, ErrorStatusesComeBackAsTheHttpError)
{
    // Pending and unpaid, so calling it in is refused for its state, and a refund of even 1
    // exceeds a net of nothing.
    const qint64 pending = addEntry().id;
    struct Case {
        const char* what;
        std::function<QCoro::Task<QueueHttpAnswer<QueueEntryModel>>()> call;
        int status;
        const char* code;
    };
    const Case cases[] = {
        {"call a booking not checked in", [&] { return remote->call(11, pending); }, 409, "RESERVATION_INVALID_STATE"},
        {"unknown entry", [&] { return remote->fetchSingleEntry(11, 1); }, 404, "QUEUE_ENTRY_NOT_FOUND"},
        {"refund more than paid", [&] { return remote->refund(11, pending, 1, QString(), PaymentMethod::cash, QString()); }, 400,
         "REFUND_EXCEEDS_NET"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = test::await(c.call());
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().kind, HttpErrorKind::BadResponse);
        ASSERT_TRUE(answer.error().response);
        EXPECT_EQ(answer.error().response->status, c.status);
        EXPECT_EQ(answer.error().response->data.value("code", std::string()), c.code);
    }
    const auto removed = test::await(remote->remove(11, 1));
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().response->status, 404);
}

TEST_F(QueueRemoteTest, MalformedAnswersThrowTheirReadersErrors)
{
    const qint64 id = addEntry("waiting").id;
    // A readable entry as the base: each altered copy differs from it in one field, so the throw
    // can come only from that field.
    const Json entry = bookings.find(11, id)->toJson();
    Json badDate = entry;
    badDate["created_at"] = "yesterday";
    Json realId = entry;
    realId["id"] = 9001.5;
    // Status 200 leaves the body as the only thing to fail on. A script serves one request, so
    // each call below sets its own.
    const auto script = [&](const char* method, const char* path, Json body) {
        service.script(QString::fromLatin1(method), QString::fromLatin1(path), {.status = 200, .body = std::move(body)});
    };

    // The page number is missing here; the next case has an array where the page object belongs.
    script("GET", "/11/queue/", Json::parse(R"({"total": 0, "page_size": 20, "results": []})"));
    EXPECT_THROW(test::await(remote->fetchPage(11, 1)), JsonFormatError);
    script("GET", "/11/queue/", Json::array());
    EXPECT_THROW(test::await(remote->fetchPage(11, 1)), JsonFormatError);
    script("POST", "/11/queue/{id}/call/", realId);
    EXPECT_THROW(test::await(remote->call(11, id)), JsonFormatError);
    script("POST", "/11/queue/{id}/complete/", badDate);
    EXPECT_THROW(test::await(remote->complete(11, id)), DateTimeFormatError);
    // Reorder reads a list, so a lone entry is refused even though it is readable by itself. In
    // the case after it, one element that is no entry fails the whole list.
    script("POST", "/11/queue/reorder/", entry);
    EXPECT_THROW(test::await(remote->reorder(11, id, 1)), JsonFormatError);
    script("POST", "/11/queue/reorder/", Json::array({entry, Json::array()}));
    EXPECT_THROW(test::await(remote->reorder(11, id, 1)), JsonFormatError);
}

} // namespace
} // namespace orv
