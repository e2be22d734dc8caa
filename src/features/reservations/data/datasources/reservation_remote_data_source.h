/*
 * Declares the booking calls as an interface plus the implementation that runs them over
 * HttpClient. Every operation is a coroutine yielding an HttpAnswer, which holds either the parsed
 * model or the HttpError. The repository depends on the interface alone, so another source can
 * take the place of the HTTP one. The two static body builders are public and need no client,
 * which lets the outgoing JSON be checked without a request.
 */
#pragma once
#include "features/reservations/data/models/reservation_model.h"

#include "core/booking/booking_source.h"
#include "core/booking/queue_entry_model.h"
#include "core/network/http_types.h"

#include <QCoroTask>
#include <QList>

#include <expected>
#include <optional>

namespace orv {

class HttpClient;

// Check the answer before reading its value: on a transport failure only error() is there.
template <typename T>
using HttpAnswer = std::expected<T, HttpError>;

// The booking routes of the clinic. A transport error comes back as the
// error; a malformed answer throws (JsonFormatError; DateTimeFormatError is one).
class ReservationRemoteDataSource {
public:
    // Implementations are held and destroyed through this base type, so the destructor must be
    // virtual.
    virtual ~ReservationRemoteDataSource() = default;
    // Texts are passed by value so that the coroutine owns them while it is suspended; a reference
    // could dangle by then.
    virtual QCoro::Task<HttpAnswer<QList<ReservationModel>>> getReservations(qint64 clinicId, QString date,
                                                                            std::optional<QString> state) = 0;
    virtual QCoro::Task<HttpAnswer<QueueEntryModel>> createReservation(BookingSource source, qint64 clinicId,
                                                                      QString date, qint64 doctorId, QString fullName,
                                                                      std::optional<QString> gender,
                                                                      std::optional<QString> notes, QString phone) = 0;
    // `changes` is a JSON object of the keys to change.
    virtual QCoro::Task<HttpAnswer<ReservationModel>> updateReservation(Json changes, qint64 clinicId,
                                                                       qint64 reservationId) = 0;
    virtual QCoro::Task<HttpAnswer<ReservationModel>> cancelReservation(qint64 clinicId, qint64 reservationId) = 0;
    // All three ids are qint64, so swapped arguments still compile. The order here is clinic,
    // patient, booking, while the repository's own arriveReservation takes the booking first.
    virtual QCoro::Task<HttpAnswer<ReservationModel>> arriveReservation(qint64 clinicId, qint64 patientId,
                                                                       qint64 reservationId) = 0;
};

class ReservationRemoteDataSourceImpl final : public ReservationRemoteDataSource {
public:
    // The client is borrowed: it is stored as a plain pointer, is not deleted here and must
    // outlive this object and its running calls.
    explicit ReservationRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}

    QCoro::Task<HttpAnswer<QList<ReservationModel>>> getReservations(qint64 clinicId, QString date,
                                                                    std::optional<QString> state) override;
    QCoro::Task<HttpAnswer<QueueEntryModel>> createReservation(BookingSource source, qint64 clinicId, QString date,
                                                              qint64 doctorId, QString fullName,
                                                              std::optional<QString> gender,
                                                              std::optional<QString> notes, QString phone) override;
    QCoro::Task<HttpAnswer<ReservationModel>> updateReservation(Json changes, qint64 clinicId,
                                                               qint64 reservationId) override;
    QCoro::Task<HttpAnswer<ReservationModel>> cancelReservation(qint64 clinicId, qint64 reservationId) override;
    QCoro::Task<HttpAnswer<ReservationModel>> arriveReservation(qint64 clinicId, qint64 patientId,
                                                               qint64 reservationId) override;

    // The create body, keys in the order the service documents.
    static Json createBody(BookingSource source, const QString& date, qint64 doctorId, const QString& fullName,
                           const std::optional<QString>& gender, const std::optional<QString>& notes,
                           const QString& phone);
    // The changes as sent: a text "phone" in international form.
    static Json updateBody(const Json& changes);

private:
    // Sends one request and reads the answer as a single booking; shared by edit, cancel and
    // arrive.
    QCoro::Task<HttpAnswer<ReservationModel>> sendForReservation(HttpMethod method, QString path, RequestBody body);

    HttpClient* http_;
};

} // namespace orv
