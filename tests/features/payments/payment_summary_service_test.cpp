/*
 * Sends summary requests through the real repository and REST client to a fake local service, and
 * checks both the totals and how failures are mapped. The base fixture brings up the service and
 * its queue; setup then adds demo bookings and payments, so the day already has totals before a
 * test acts. Scripted answers replace the service's own for the malformed and failing cases.
 */
#include "features/payments/data/datasources/payment_remote_data_source.h"
#include "features/payments/data/repositories/payment_repository_impl.h"

#include "features/queue/queue_service_fixture.h"
#include "fake_payments.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace std::chrono_literals;

namespace {

// Written with the placeholder because scripts are matched by route; the request that is really
// sent carries the clinic, as in /11/payment/summary/.
const QString kSummaryRoute = QStringLiteral("/{clinicId}/payment/summary/");

// The summary repository over the real REST client against the local
// service, whose queue routes take the payments it totals.
class PaymentSummaryServiceTest : public test::QueueServiceFixture {
protected:
    void SetUp() override
    {
        // Has to run first: the lines below use the queue's date and the API client that the base
        // fixture provides.
        QueueServiceFixture::SetUp();
        // The service's own day rather than the machine's, so the demo data falls on the dates the
        // tests ask for.
        const QDate today = QDate::fromString(queue.today(), Qt::ISODate);
        fake::addDemoQueue(bookings, today);
        fake::addDemoPaymentHistory(bookings, today);
        repository = std::make_shared<PaymentRepositoryImpl>(
            std::make_shared<PaymentRemoteDataSourceImpl>(api->http()), preferences);
    }

    Result<PaymentSummary> summaryOf(const QString& day) { return test::await(repository->getSummary(day)); }

    fake::FakePayments payments{service, bookings, &session};
    std::shared_ptr<PaymentRepositoryImpl> repository;
};

TEST_F(PaymentSummaryServiceTest, APaymentAndARefundOverTheQueueRoutesAreCountedInTheDay)
{
    const QString today = queue.today();
    // A baseline, since the demo data already gives today some payments. The test then checks
    // differences and does not depend on those amounts.
    const auto before = summaryOf(today);
    ASSERT_TRUE(before) << before.error().code.toStdString();
    EXPECT_GT(before->net, 0);

    const qint64 id = addEntry("present").id;
    auto paid = test::await(remote->pay(11, id, 25000, QStringLiteral("Visit"), PaymentMethod::card, QString()));
    ASSERT_TRUE(paid);
    auto refunded = test::await(remote->refund(11, id, 5000, QStringLiteral("Refund"), PaymentMethod::cash, QString()));
    ASSERT_TRUE(refunded);

    const auto after = summaryOf(today);
    ASSERT_TRUE(after);
    PaymentSummary expected = *before;
    expected.cardCollected += 25000;
    expected.cashRefunded += 5000;
    // 25000 paid by card less 5000 refunded in cash. The two methods are totalled apart, so the
    // refund does not lower the card amount.
    expected.net += 20000;
    // One more, not two: the payment and the refund belong to the same queue entry.
    expected.entryCount += 1;
    EXPECT_EQ(*after, expected);
    EXPECT_EQ(sent().last(), QStringLiteral("GET /11/payment/summary/?date=") + today);

    // Yesterday's completed visits, one of them free.
    const QString yesterday = QDate::fromString(today, Qt::ISODate).addDays(-1).toString(Qt::ISODate);
    const auto earlier = summaryOf(yesterday);
    ASSERT_TRUE(earlier);
    // The net again follows from the other amounts: 80000 + 65000 - 5000 - 15000 = 125000.
    EXPECT_EQ(*earlier, (PaymentSummary{.cashCollected = 80000, .cardCollected = 65000, .cashRefunded = 5000,
                                        .cardRefunded = 15000, .net = 125000, .entryCount = 6, .freeVisits = 1}));
}

TEST_F(PaymentSummaryServiceTest, ABadOrFailedAnswerIsAFailureNeverAHalfSummary)
{
    // The smallest answer that is accepted, with the four optional amounts left out. Each
    // malformed object below differs from it in one key, so the refusal can only come from that
    // key.
    const Json good{{"date", "2026-03-10"}, {"net", 0}, {"entry_count", 0}, {"free_visits", 0}};
    auto without = [&](const char* key) {
        Json j = good;
        j.erase(key);
        return j;
    };
    auto with = [&](const char* key, Json value) {
        Json j = good;
        j[key] = std::move(value);
        return j;
    };
    struct Case {
        const char* name;
        fake::FakeScript script;
        Failure expected;
    };
    // Three sources of failure: a 200 whose body does not fit, an error status, and a lost
    // connection. The 403 keeps the code from its body, while the 503 has none and gets
    // "unexpected".
    const Case cases[] = {
        {"no net", {.status = 200, .body = without("net")}, Failure::invalidResponse()},
        {"a real count", {.status = 200, .body = with("entry_count", 3.0)}, Failure::invalidResponse()},
        {"a text count", {.status = 200, .body = with("free_visits", "1")}, Failure::invalidResponse()},
        {"a list", {.status = 200, .body = Json::array()}, Failure::invalidResponse()},
        {"server error", {.status = 503}, Failure{FailureKind::Server, QStringLiteral("unexpected")}},
        {"forbidden", {.status = 403, .body = Json{{"code", "CLINIC_ACCESS_DENIED"}}},
         Failure{FailureKind::Forbidden, QStringLiteral("CLINIC_ACCESS_DENIED")}},
        {"dropped", {.drop = true, .times = 0}, Failure::network()},
    };
    for (const Case& c : cases) {
        // Removes the script of the case before, so it cannot answer this request.
        service.clearScripts();
        service.script(QStringLiteral("GET"), kSummaryRoute, c.script);
        const auto result = summaryOf(QStringLiteral("2026-03-10"));
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error(), c.expected) << c.name << ": " << result.error().code.toStdString();
    }
    // The four amounts may be left out.
    service.clearScripts();
    service.script(QStringLiteral("GET"), kSummaryRoute, {.status = 200, .body = good});
    // Missing amounts become 0. The day sent in the answer is not part of the summary, which is
    // why a default one compares equal.
    EXPECT_EQ(summaryOf(QStringLiteral("2026-03-10")), PaymentSummary{});
}

TEST_F(PaymentSummaryServiceTest, WithoutAClinicNothingIsSent)
{
    // The selected clinic is kept in the preferences, so clearing them leaves the repository
    // without one.
    ASSERT_TRUE(preferences->clear());
    // Drops requests logged during setup; without this the check for an empty log could fail for
    // reasons outside this call.
    service.clearLog();
    const auto result = summaryOf(queue.today());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), Failure::noClinicSelected());
    EXPECT_TRUE(service.requests().isEmpty());
}

} // namespace
