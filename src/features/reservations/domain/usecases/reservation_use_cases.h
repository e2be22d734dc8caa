/*
 * Gives callers one small object per reservation operation, each holding a shared
 * ReservationRepository and forwarding its call() to the matching repository method. They add no
 * checks, caching or error mapping of their own: the Result that the repository produces goes back
 * to the caller unchanged. The methods are coroutines, so the answer arrives when the returned
 * task is awaited. The objects share no state beyond the repository they were given, and they set
 * no order between calls.
 */
#pragma once
#include "features/reservations/domain/repositories/reservation_repository.h"

#include <memory>

namespace orv {

class GetReservationsUseCase {
public:
    explicit GetReservationsUseCase(std::shared_ptr<ReservationRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<QList<Reservation>>> call(QString date, std::optional<QString> state = std::nullopt)
    {
        // The local copy lives in the coroutine frame and keeps the repository alive across the
        // suspension. Reading repository_ after a resume would go through this, and the use case
        // may be destroyed by then.
        auto repository = repository_;
        co_return co_await repository->getReservations(std::move(date), std::move(state));
    }

private:
    std::shared_ptr<ReservationRepository> repository_;
};

// Also the queue's walk-in entry: the queue passes walkIn and the local date
// of today. No duplicate check happens here; the doctor is remembered as the
// last selected one before the answer is read.
class CreateReservationUseCase {
public:
    explicit CreateReservationUseCase(std::shared_ptr<ReservationRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<QueueEntry>> call(BookingSource source, QString date, qint64 doctorId, QString fullName,
                                         std::optional<QString> gender, std::optional<QString> notes, QString phone)
    {
        // The arguments are taken by value for the same reason as this local: the frame owns them,
        // so a caller's temporaries may die while the request runs.
        auto repository = repository_;
        co_return co_await repository->createReservation(source, std::move(date), doctorId, std::move(fullName),
                                                         std::move(gender), std::move(notes), std::move(phone));
    }

private:
    std::shared_ptr<ReservationRepository> repository_;
};

class UpdateReservationUseCase {
public:
    explicit UpdateReservationUseCase(std::shared_ptr<ReservationRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<Reservation>> call(qint64 reservationId, Json changes)
    {
        // As in the other calls, only locals and parameters are used once the wait begins.
        auto repository = repository_;
        co_return co_await repository->updateReservation(reservationId, std::move(changes));
    }

private:
    std::shared_ptr<ReservationRepository> repository_;
};

class CancelReservationUseCase {
public:
    explicit CancelReservationUseCase(std::shared_ptr<ReservationRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<Reservation>> call(qint64 reservationId)
    {
        auto repository = repository_;
        co_return co_await repository->cancelReservation(reservationId);
    }

private:
    std::shared_ptr<ReservationRepository> repository_;
};

class ArriveReservationUseCase {
public:
    explicit ArriveReservationUseCase(std::shared_ptr<ReservationRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<Reservation>> call(qint64 reservationId, qint64 patientId)
    {
        auto repository = repository_;
        co_return co_await repository->arriveReservation(reservationId, patientId);
    }

private:
    std::shared_ptr<ReservationRepository> repository_;
};

} // namespace orv
