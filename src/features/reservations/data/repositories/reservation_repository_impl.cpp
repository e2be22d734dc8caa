/*
 * Runs each booking operation in the selected clinic and turns every outcome into a Result. An
 * operation first reads the clinic id, then awaits the data source, maps a transport error or
 * converts the model to an entity. Exceptions do not leave the operations: the outer handler
 * stores them and failureOf picks the failure afterwards. Creating a booking has one extra step,
 * saving the doctor as the last selected one, and its order matters.
 */
#include "features/reservations/data/repositories/reservation_repository_impl.h"

#include "features/reservations/data/mappers/reservation_mappers.h"

#include "core/error/transport_failure.h"
#include "core/services/clinic_preferences_service.h"

#include <exception>

namespace orv {

namespace {

// The failure of whatever an operation threw.
Failure failureOf(std::exception_ptr error)
{
    // Rethrowing is the way to look at the type behind an exception_ptr. The pointer must not be
    // null, which holds because callers reach this only after their handler has filled it.
    try {
        std::rethrow_exception(error);
    } catch (const JsonFormatError&) {
        // Covers bad dates too, since DateTimeFormatError is a JsonFormatError. This handler has
        // to stay ahead of the catch-all.
        return Failure::invalidResponse();
    } catch (...) {
        return Failure::unexpected();
    }
}

} // namespace

// Only transport errors are handled here; a malformed answer has already thrown inside the data
// source and goes to the caller's handler.
Result<Reservation> ReservationRepositoryImpl::mapOne(HttpAnswer<ReservationModel> answer)
{
    if (!answer)
        return fail(mapTransportError(answer.error()));
    return ReservationModelMapper::toEntity(*answer);
}

QCoro::Task<Result<QList<Reservation>>> ReservationRepositoryImpl::getReservations(QString date,
                                                                                  std::optional<QString> state)
{
    // Declared outside the try so that the stored exception is still there after the handler ends.
    // The same pattern is used in every operation below.
    std::exception_ptr error;
    try {
        const auto clinicId = preferences_->getClinicId();
        // With no clinic selected the operation ends here, before any request is sent.
        if (!clinicId)
            co_return fail(Failure::noClinicSelected());
        auto models = co_await remote_->getReservations(*clinicId, std::move(date), std::move(state));
        if (!models)
            co_return fail(mapTransportError(models.error()));
        QList<Reservation> out;
        out.reserve(models->size());
        for (const ReservationModel& m : *models)
            out << ReservationModelMapper::toEntity(m);
        co_return out;
    } catch (...) {
        error = std::current_exception();
    }
    co_return fail(failureOf(error));
}

QCoro::Task<Result<QueueEntry>> ReservationRepositoryImpl::createReservation(BookingSource source, QString date,
                                                                            qint64 doctorId, QString fullName,
                                                                            std::optional<QString> gender,
                                                                            std::optional<QString> notes,
                                                                            QString phone)
{
    std::exception_ptr error;
    try {
        const auto clinicId = preferences_->getClinicId();
        if (!clinicId)
            co_return fail(Failure::noClinicSelected());
        // The answer is read inside the data source; a malformed one must
        // still leave the doctor stored, since the service kept the booking.
        std::optional<QueueEntryModel> model;
        // Holds back an exception from the call so that the doctor can be saved first; the inner
        // handler must not return.
        std::exception_ptr readError;
        try {
            auto answer = co_await remote_->createReservation(source, *clinicId, std::move(date), doctorId,
                                                              std::move(fullName), std::move(gender),
                                                              std::move(notes), std::move(phone));
            // A transport error returns at once, so in that case the last selected doctor is left
            // as it was.
            if (!answer)
                co_return fail(mapTransportError(answer.error()));
            model = std::move(*answer);
        } catch (...) {
            readError = std::current_exception();
        }
        // Reached after a good answer and after an exception from the call. A failed save ends the
        // operation with an unexpected failure, even when a read error is waiting.
        if (auto saved = preferences_->saveLastSelectedDoctorId(doctorId); !saved)
            co_return fail(Failure::unexpected());
        // Thrown again inside the outer try, so a malformed answer ends as invalidResponse like in
        // the other operations.
        if (readError)
            std::rethrow_exception(readError);
        // The model is set here: the one path that leaves it empty has stored readError and was
        // rethrown above.
        co_return QueueEntryModelMapper::toEntity(*model);
    } catch (...) {
        error = std::current_exception();
    }
    co_return fail(failureOf(error));
}

QCoro::Task<Result<Reservation>> ReservationRepositoryImpl::updateReservation(qint64 reservationId, Json changes)
{
    std::exception_ptr error;
    try {
        const auto clinicId = preferences_->getClinicId();
        if (!clinicId)
            co_return fail(Failure::noClinicSelected());
        // The changes go on as given; the data source converts the phone.
        auto answer = co_await remote_->updateReservation(std::move(changes), *clinicId, reservationId);
        co_return mapOne(std::move(answer));
    } catch (...) {
        error = std::current_exception();
    }
    co_return fail(failureOf(error));
}

QCoro::Task<Result<Reservation>> ReservationRepositoryImpl::cancelReservation(qint64 reservationId)
{
    std::exception_ptr error;
    try {
        const auto clinicId = preferences_->getClinicId();
        if (!clinicId)
            co_return fail(Failure::noClinicSelected());
        auto answer = co_await remote_->cancelReservation(*clinicId, reservationId);
        co_return mapOne(std::move(answer));
    } catch (...) {
        error = std::current_exception();
    }
    co_return fail(failureOf(error));
}

QCoro::Task<Result<Reservation>> ReservationRepositoryImpl::arriveReservation(qint64 reservationId, qint64 patientId)
{
    std::exception_ptr error;
    try {
        const auto clinicId = preferences_->getClinicId();
        if (!clinicId)
            co_return fail(Failure::noClinicSelected());
        // The ids change order here: this method takes the booking first, the data source takes
        // the clinic, the patient and then the booking.
        auto answer = co_await remote_->arriveReservation(*clinicId, patientId, reservationId);
        co_return mapOne(std::move(answer));
    } catch (...) {
        error = std::current_exception();
    }
    co_return fail(failureOf(error));
}

} // namespace orv
