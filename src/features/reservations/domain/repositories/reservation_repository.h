/*
 * Defines what the rest of the app can do with bookings, free of HTTP and model types. Each
 * operation is awaited and yields a Result, so callers handle a Failure value and need no clinic
 * id.
 */
#pragma once
#include "features/reservations/domain/entities/reservation.h"

#include "core/booking/booking_source.h"
#include "core/booking/queue_entry.h"
#include "core/error/result.h"
#include "core/json/json_view.h"

#include <QCoroTask>
#include <QList>

#include <optional>

namespace orv {

// The clinic's bookings; every operation works in the selected clinic.
class ReservationRepository {
public:
    virtual ~ReservationRepository() = default;
    // Date and state are handed on as filters for the list; no state is given as nullopt.
    virtual QCoro::Task<Result<QList<Reservation>>> getReservations(QString date, std::optional<QString> state) = 0;
    // Answers the new booking's queue entry.
    virtual QCoro::Task<Result<QueueEntry>> createReservation(BookingSource source, QString date, qint64 doctorId,
                                                              QString fullName, std::optional<QString> gender,
                                                              std::optional<QString> notes, QString phone) = 0;
    // The changes hold the service's own key names, such as "phone".
    virtual QCoro::Task<Result<Reservation>> updateReservation(qint64 reservationId, Json changes) = 0;
    virtual QCoro::Task<Result<Reservation>> cancelReservation(qint64 reservationId) = 0;
    // Booking first, then patient; both are qint64, so a swap would compile.
    virtual QCoro::Task<Result<Reservation>> arriveReservation(qint64 reservationId, qint64 patientId) = 0;
};

} // namespace orv
