/*
 * Turns booking operations into HTTP calls and their answers into models. Each call builds a path
 * from ApiEndpoints, sends it through the HttpClient and either returns the transport error
 * unchanged or parses the data. Listing and creating parse their own answer shapes, while editing,
 * cancelling and arriving share sendForReservation because all three are answered with one
 * booking. Parsing exceptions are not caught here, so callers must handle both an error value and
 * a throw.
 */
#include "features/reservations/data/datasources/reservation_remote_data_source.h"

#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"
#include "core/util/iraqi_phone.h"

namespace orv {

// Gender and notes are the optional part of the body; the other five keys are written whatever
// their value, an empty name included.
Json ReservationRemoteDataSourceImpl::createBody(BookingSource source, const QString& date, qint64 doctorId,
                                                 const QString& fullName, const std::optional<QString>& gender,
                                                 const std::optional<QString>& notes, const QString& phone)
{
    Json body = Json::object();
    body["doctor_id"] = doctorId;
    body["date"] = toStd(date);
    body["full_name"] = toStd(fullName);
    body["phone"] = toStd(iraqiPhoneToE164(phone));
    body["booking_source"] = toStd(bookingSourceWireText(source));
    // An absent gender and an empty one are treated alike: the key is left out instead of being
    // sent as an empty text. Notes follow the same rule.
    if (gender && !gender->isEmpty())
        body["gender"] = toStd(*gender);
    if (notes && !notes->isEmpty())
        body["notes"] = toStd(*notes);
    return body;
}

Json ReservationRemoteDataSourceImpl::updateBody(const Json& changes)
{
    // Anything but a JSON object, such as null or an array, yields an empty object, so the loop
    // below can rely on having keys.
    Json body = Json::object();
    if (!changes.is_object())
        return body;
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // Only a text phone is converted, because get<std::string>() would throw on another type.
        // A null phone therefore goes out as null, and the other keys are copied untouched.
        if (it.key() == "phone" && it.value().is_string())
            body[it.key()] = toStd(iraqiPhoneToE164(toQString(it.value().get<std::string>())));
        else
            body[it.key()] = it.value();
    }
    return body;
}

QCoro::Task<HttpAnswer<QList<ReservationModel>>> ReservationRemoteDataSourceImpl::getReservations(
    qint64 clinicId, QString date, std::optional<QString> state)
{
    QString path = ApiEndpoints::reservationsList(clinicId, date, state);
    auto result = co_await http_->get(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    // The list is all or nothing: if one item fails to parse, the exception leaves the function
    // and the items already read are dropped.
    QList<ReservationModel> out;
    for (const JsonView& item : JsonView(result->data).array())
        out << ReservationModel::fromJson(item);
    co_return out;
}

QCoro::Task<HttpAnswer<QueueEntryModel>> ReservationRemoteDataSourceImpl::createReservation(
    BookingSource source, qint64 clinicId, QString date, qint64 doctorId, QString fullName,
    std::optional<QString> gender, std::optional<QString> notes, QString phone)
{
    QString path = ApiEndpoints::reservationsCreate(clinicId);
    RequestBody body = createBody(source, date, doctorId, fullName, gender, notes, phone);
    auto result = co_await http_->post(std::move(path), std::move(body));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    // A creation is answered with a queue entry, not a booking object, which is why it does not go
    // through sendForReservation.
    co_return QueueEntryModel::fromJson(result->data);
}

QCoro::Task<HttpAnswer<ReservationModel>> ReservationRemoteDataSourceImpl::updateReservation(Json changes,
                                                                                            qint64 clinicId,
                                                                                            qint64 reservationId)
{
    RequestBody body = updateBody(changes);
    QString path = ApiEndpoints::reservationUpdate(clinicId, reservationId);
    co_return co_await sendForReservation(HttpMethod::Patch, std::move(path), std::move(body));
}

QCoro::Task<HttpAnswer<ReservationModel>> ReservationRemoteDataSourceImpl::cancelReservation(qint64 clinicId,
                                                                                            qint64 reservationId)
{
    QString path = ApiEndpoints::reservationCancel(clinicId, reservationId);
    // Cancelling has nothing to say beyond its path, so a default-constructed body is sent.
    RequestBody none;
    co_return co_await sendForReservation(HttpMethod::Post, std::move(path), std::move(none));
}

QCoro::Task<HttpAnswer<ReservationModel>> ReservationRemoteDataSourceImpl::arriveReservation(qint64 clinicId,
                                                                                            qint64 patientId,
                                                                                            qint64 reservationId)
{
    // Arrival ties the booking to a patient, so the patient id travels in the body while the
    // clinic and booking ids are in the path.
    Json object = Json::object();
    object["patient_id"] = patientId;
    RequestBody body = std::move(object);
    QString path = ApiEndpoints::reservationArrive(clinicId, reservationId);
    co_return co_await sendForReservation(HttpMethod::Post, std::move(path), std::move(body));
}

// The method is a parameter because an edit is a PATCH while cancel and arrive are POSTs. Path and
// body are taken by value and moved into the options.
QCoro::Task<HttpAnswer<ReservationModel>> ReservationRemoteDataSourceImpl::sendForReservation(HttpMethod method,
                                                                                             QString path,
                                                                                             RequestBody body)
{
    RequestOptions options;
    options.method = method;
    options.path = std::move(path);
    options.body = std::move(body);
    auto result = co_await http_->send(std::move(options));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return ReservationModel::fromJson(result->data);
}

} // namespace orv
