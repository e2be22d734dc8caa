/*
 * Seeds a fake queue with bookings that cycle through five states, serves it from its own thread,
 * and lets a benchmark change entries while a client watches. run() fills the bookings and ids_
 * before it listens, and ids_ stays unchanged afterwards, so the caller may read it once
 * startAndWait() returns. The push methods post their edits, because the bookings are locals of
 * run() and belong to its thread.
 */
#pragma once
// The local test service with one clinic's day of queue entries, on a thread
// of its own, for the queue's benchmarks.
#include "bench_support/service_thread.h"

#include "demo_accounts.h"
#include "fake_bookings.h"
#include "fake_queue.h"
#include "fake_service.h"
#include "fake_session.h"

#include "core/time/timer_source.h"

#include <QList>
#include <QUrl>

namespace orv::bench {

inline constexpr qint64 kQueueBenchClinic = 11;

struct QueueService {
    QUrl baseUrl;
    QUrl socketUrl;
    fake::TokenPair tokens;
};

class QueueServiceThread final : public ServiceThread<QueueService> {
public:
    using Ready = QueueService;

    explicit QueueServiceThread(int entries) : entries_(entries) {}
    ~QueueServiceThread() override { stop(); }

    // Changes one waiting entry's note on the service's own thread, which
    // sends its update frame.
    void pushUpdate(int n)
    {
        // Wraps round the ids: 10 entries leave 6 of them, so n = 7 edits ids_.at(1). At least one
        // entry is needed, or the remainder divides by zero.
        onServiceThread([this, n] {
            fake::FakeBooking* b = bookings_->find(kQueueBenchClinic, ids_.at(n % ids_.size()));
            b->notes = QStringLiteral("Follow-up %1").arg(n);
            bookings_->changed(*b);
        });
    }
    // Renames one waiting entry, so its card shows something new.
    void pushRename(int n)
    {
        onServiceThread([this, n] {
            fake::FakeBooking* b = bookings_->find(kQueueBenchClinic, ids_.at(n % ids_.size()));
            // The bracketed n keeps names distinct after a wrap: with 6 ids, 1 and 7 give "Patient
            // 1 Al-Rashid (1)" and "Patient 1 Al-Rashid (7)".
            b->fullName = QStringLiteral("Patient %1 Al-Rashid (%2)").arg(n % ids_.size()).arg(n);
            bookings_->changed(*b);
        });
    }
    // The ids of the entries the updates go to, in order.
    const QList<qint64>& updatedIds() const { return ids_; }

protected:
    void run() override
    {
        QtTimerSource timers;
        fake::FakeService service(timers);
        fake::FakeSession session(service);
        fake::addDemoAccounts(session);
        fake::FakeBookings bookings;
        fake::FakeQueue queue(service, bookings, &session);
        static const char* const kStates[] = {"pending", "present", "waiting", "in_progress", "done"};
        for (int i = 0; i < entries_; ++i) {
            fake::FakeBooking b;
            b.clinic = kQueueBenchClinic;
            b.doctor = 501;
            b.date = queue.today();
            b.fullName = QStringLiteral("Patient %1 Al-Rashid").arg(i + 1);
            b.phone = QStringLiteral("+96477%1").arg(10000000 + i);
            // The cycles of 2, 3, 4, 5 and 60 used from here on all divide 60, so entry 60 repeats
            // entry 0 in these fields and differs in name and phone.
            b.age = 20 + i % 60;
            b.gender = i % 2 ? QStringLiteral("male") : QStringLiteral("female");
            b.notes = QStringLiteral("Knee pain since last week");
            b.state = QString::fromLatin1(kStates[i % 5]);
            // Pending entries have neither a patient nor an arrival time; the other four states
            // get both.
            if (b.state != QLatin1String("pending"))
                b.patient = 7000 + i;
            b.createdBy = 101;
            b.createdAt = QStringLiteral("2026-03-01T08:00:00Z");
            if (b.state != QLatin1String("pending"))
                b.arrivedAt = QStringLiteral("2026-03-01T08:30:00Z");
            b.bookingSource = i % 3 ? QStringLiteral("reservation") : QStringLiteral("walk_in");
            if (i % 4 == 0)
                b.payment = Json{{"collected", 25000}, {"refunded", 0}, {"net", 25000}, {"payment_method", "cash"}};
            const qint64 id = bookings.add(std::move(b)).id;
            // Picks the pending, present and waiting entries, the first three of each five.
            if (i % 5 < 3)
                ids_ << id;
        }
        if (!service.listen()) {
            serve(std::nullopt);
            return;
        }
        // In place before serve() lets the caller go on to push.
        bookings_ = &bookings;
        serve(Ready{service.baseUrl(), service.socketUrl(QStringLiteral("/ws/%1/queue/").arg(kQueueBenchClinic)),
                    session.signIn(QString::fromLatin1(fake::kDemoOneClinicPhone))});
        bookings_ = nullptr;
    }

private:
    int entries_;
    fake::FakeBookings* bookings_ = nullptr;
    QList<qint64> ids_;
};

} // namespace orv::bench
