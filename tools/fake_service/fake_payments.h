#pragma once
#include "fake_bookings.h"
#include "fake_service.h"

#include <QDate>

namespace orv::fake {

class FakeSession;

// The clinic's payment summary of one day, "/<clinic>/payment/summary/?date=",
// totalled from that day's bookings as the queue's pay and refund routes
// leave them: collected by method, refunds by their own method, the
// checked-in visits and the completed ones nothing was taken for. Missing
// keys, error answers and a held answer come from the service's scripts.
class FakePayments {
public:
    FakePayments(FakeService& service, const FakeBookings& bookings, const FakeSession* session = nullptr);

    // The summary object of a clinic's day.
    Json summary(qint64 clinic, const QString& date) const;

private:
    FakeAnswer answer(const FakeRequest& request) const;

    const FakeBookings* bookings_;
    const FakeSession* session_;
};

// Completed, paid and refunded visits of the demo clinics on two earlier
// days (yesterday and three days back), beside today's queue.
void addDemoPaymentHistory(FakeBookings& bookings, const QDate& today);

} // namespace orv::fake
