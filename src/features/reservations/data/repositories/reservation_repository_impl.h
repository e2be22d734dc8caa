/*
 * Declares the repository that joins the booking calls with the stored clinic preferences. The
 * clinic id is not a parameter of any operation; it is read from the preferences on each call, so
 * a change of clinic applies from the next call on.
 */
#pragma once
#include "features/reservations/data/datasources/reservation_remote_data_source.h"
#include "features/reservations/domain/repositories/reservation_repository.h"

#include <memory>

namespace orv {

class ClinicPreferencesService;

class ReservationRepositoryImpl final : public ReservationRepository {
public:
    // Both pointers are dereferenced without a check, so neither may be null.
    ReservationRepositoryImpl(std::shared_ptr<ReservationRemoteDataSource> remote,
                              std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences)) {}

    QCoro::Task<Result<QList<Reservation>>> getReservations(QString date, std::optional<QString> state) override;
    QCoro::Task<Result<QueueEntry>> createReservation(BookingSource source, QString date, qint64 doctorId,
                                                      QString fullName, std::optional<QString> gender,
                                                      std::optional<QString> notes, QString phone) override;
    QCoro::Task<Result<Reservation>> updateReservation(qint64 reservationId, Json changes) override;
    QCoro::Task<Result<Reservation>> cancelReservation(qint64 reservationId) override;
    QCoro::Task<Result<Reservation>> arriveReservation(qint64 reservationId, qint64 patientId) override;

private:
    // The booking answer of an edit, cancel or check-in.
    static Result<Reservation> mapOne(HttpAnswer<ReservationModel> answer);

    // Shared ownership keeps both collaborators alive as long as the repository, which itself must
    // outlive its suspended calls because they use these members.
    std::shared_ptr<ReservationRemoteDataSource> remote_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
