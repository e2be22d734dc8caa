#pragma once
#include "core/booking/queue_entry.h"

#include <QString>

#include <optional>

namespace orv {

// Position for position the states of a queue entry.
enum class ReservationStatus { pending, present, waiting, inProgress, done, cancelled };

namespace ReservationStatusText {
// Exact texts; any other, "complete" included, is pending.
ReservationStatus fromString(const QString& text);
// "pending", "present", "waiting", "in_progress", "done", "cancelled".
QString wireText(ReservationStatus status);
} // namespace ReservationStatusText

// One booking as the reservations tab shows it; its id is its queue entry's.
struct Reservation {
    qint64 id = 0;
    QString date;
    qint64 bookingOrder = 0;
    QString fullName;
    QString phone;
    QString age;
    QString gender;
    QString notes;
    ReservationStatus status = ReservationStatus::pending;
    std::optional<qint64> patientId;
};

// A creation answers with a queue entry; the states match by position.
Reservation reservationFromQueueEntry(const QueueEntry& entry);

} // namespace orv
