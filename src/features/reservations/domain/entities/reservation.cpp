/*
 * Converts booking states between text, enum and queue entry, relying on matching positions
 * throughout.
 */
#include "features/reservations/domain/entities/reservation.h"

#include <array>

namespace orv {

namespace {
// Indexed by ReservationStatus, so order and length must follow the enum.
constexpr std::array<const char*, 6> kWire{"pending", "present", "waiting", "in_progress", "done", "cancelled"};
}

ReservationStatus ReservationStatusText::fromString(const QString& text)
{
    // Index 0 is skipped since pending is the fallback anyway; "in_progress" matches at 3 and
    // gives inProgress.
    for (std::size_t i = 1; i < kWire.size(); ++i) {
        if (text == QLatin1String(kWire[i]))
            return ReservationStatus(i);
    }
    return ReservationStatus::pending;
}

QString ReservationStatusText::wireText(ReservationStatus status)
{
    return QLatin1String(kWire[std::size_t(status)]);
}

Reservation reservationFromQueueEntry(const QueueEntry& e)
{
    // Stops the build if cancelled moves on one side only, as the cast below goes by position.
    static_assert(int(QueueEntryState::cancelled) == int(ReservationStatus::cancelled));
    return Reservation{e.id,    e.date,   e.bookingOrder, e.fullName, e.phone, e.age, e.gender,
                       e.notes, ReservationStatus(int(e.state)), e.patientId};
}

} // namespace orv
