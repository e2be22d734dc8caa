#pragma once
#include "fake_bookings.h"
#include "fake_service.h"

#include "core/time/clock.h"

#include <QHash>

namespace orv::fake {

class FakeSession;

// The booking routes of a clinic over FakeBookings: the day's list, create
// (answered with the queue entry), edit, cancel and check-in, refused by
// state as the service does. The patient record a check-in without one needs
// first comes from the patients routes (FakePatients).
class FakeReservations {
public:
    // With a session, every route needs a valid access token.
    FakeReservations(FakeService& service, FakeBookings& bookings, const FakeSession* session = nullptr,
                     const Clock& clock = SystemClock::instance());

    // A booking made from now on with this phone (exactly as sent) names the
    // patient in its answer, as the service does for a number it knows.
    void linkPhone(const QString& phone, qint64 patientId) { linkedPhones_.insert(phone, patientId); }

private:
    std::optional<FakeAnswer> refuse(const FakeRequest& request, qint64* user) const;
    FakeAnswer list(const FakeRequest& request) const;
    FakeAnswer create(const FakeRequest& request);
    FakeAnswer update(const FakeRequest& request);
    FakeAnswer cancel(const FakeRequest& request);
    FakeAnswer arrive(const FakeRequest& request);
    FakeBooking* booking(const FakeRequest& request);
    QString now() const;

    FakeBookings* bookings_;
    const FakeSession* session_;
    const Clock* clock_;
    QHash<QString, qint64> linkedPhones_;
};

// Bookings in every state today and tomorrow in the demo clinics that have
// doctors of their own (11: one doctor, 22: two).
void addDemoBookings(FakeBookings& bookings, const QDate& today);

} // namespace orv::fake
