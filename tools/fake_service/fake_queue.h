#pragma once
#include "fake_bookings.h"
#include "fake_service.h"

#include "core/time/clock.h"

#include <QDate>
#include <QPointer>
#include <QSet>

namespace orv::fake {

class FakePatients;
class FakeSession;

// The clinic's queue of the day over FakeBookings: its pages, one entry,
// calling in, completing, payments, refunds, reordering and linking a
// patient, refused by state as the service does; and the live channel
// "/ws/<clinic>/queue/": a snapshot on connect, then an update, remove or
// payment frame after each change of a booking.
class FakeQueue {
public:
    FakeQueue(FakeService& service, FakeBookings& bookings, const FakeSession* session = nullptr,
              const Clock& clock = SystemClock::instance());

    // Channels of this clinic are refused with 4003 from now on.
    void forbidClinic(qint64 clinic) { forbidden_.insert(clinic); }
    // Refuses the clinic and closes its open channels with 4003.
    void withdrawClinic(qint64 clinic);
    // Sends a frame as given to the clinic's open channels.
    void sendFrame(qint64 clinic, const Json& frame) { broadcast(clinic, frame); }
    // Open queue channels of a clinic, oldest first.
    QList<FakeSocket*> sockets(qint64 clinic) const;
    // While held, new channels get no snapshot (a test sends its own).
    void holdSnapshots(bool hold) { holdSnapshots_ = hold; }
    // The snapshot a channel of the clinic gets on connect, without "seq".
    Json snapshotFrame(qint64 clinic) const;
    // The entry as the channel sends it: no clinic, creator or payment.
    static Json socketEntry(const FakeBooking& booking);
    QString today() const;
    // Told of each entry called in, after its state moved on.
    void onCalled(std::function<void(const FakeBooking&)> listener) { called_.append(std::move(listener)); }
    // The visit of the patient with the doctor today closed: their entry is done.
    void completeVisitOf(qint64 clinic, qint64 patient);

private:
    std::optional<FakeAnswer> refuse(const FakeRequest& request) const;
    FakeBooking* entry(const FakeRequest& request);
    QList<const FakeBooking*> queue(qint64 clinic) const;
    FakeAnswer page(const FakeRequest& request) const;
    FakeAnswer single(const FakeRequest& request);
    FakeAnswer call(const FakeRequest& request);
    FakeAnswer complete(const FakeRequest& request);
    FakeAnswer money(const FakeRequest& request, bool refund);
    FakeAnswer reorder(const FakeRequest& request);
    FakeAnswer assignPatient(const FakeRequest& request);
    FakeAnswer walkIn(const FakeRequest& request);
    void opened(FakeSocket* socket);
    void broadcast(qint64 clinic, const Json& frame);

    FakeService* service_;
    FakeBookings* bookings_;
    const FakeSession* session_;
    const Clock* clock_;
    QSet<qint64> forbidden_;
    QList<QPointer<FakeSocket>> sockets_;
    QHash<const FakeSocket*, qint64> clinicOf_;
    QList<std::function<void(const FakeBooking&)>> called_;
    bool holdSnapshots_ = false;
};

// Today's queue of the demo clinics 11 and 22 grows to about 25 entries
// over every state, some paid, some refunded, some without a patient.
void addDemoQueue(FakeBookings& bookings, const QDate& today);
// The first demo clinic's day also holds its first three demo patients, whose
// files the service keeps: the first with the doctor on its open visit, the
// second waiting with an open visit, the third waiting with closed visits;
// clinic 21's day likewise holds its own three.
void addDemoQueuePatients(FakeBookings& bookings, FakePatients& patients, const QDate& today);
void addDemoQueuePatients(FakeBookings& bookings, FakePatients& patients, const QDate& today, qint64 clinic,
                          qint64 doctor, qint64 createdBy);

} // namespace orv::fake
