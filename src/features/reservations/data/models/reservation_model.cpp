/*
 * Reads one booking object into a ReservationModel, key by key, with the accessor chosen for each
 * key deciding whether absence is tolerated.
 */
#include "features/reservations/data/models/reservation_model.h"

#include "core/booking/queue_entry_model.h"

namespace orv {

ReservationModel ReservationModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    ReservationModel m;
    m.id = o["id"].int64();
    m.clinic = o["clinic"].int64();
    m.doctor = o["doctor"].int64();
    m.date = o["date"].string();
    m.bookingOrder = o["booking_order"].int64();
    m.callOrder = o["call_order"].int64();
    m.fullName = o["full_name"].string();
    m.phone = o["phone"].string();
    m.age = jsonValueText(o["age"]);
    // An absent gender or notes becomes an empty text, whereas bookingSource and patient stay
    // optional so that absence remains visible to the reader.
    m.gender = o["gender"].optString().value_or(QString());
    m.notes = o["notes"].optString().value_or(QString());
    m.state = o["state"].string();
    m.bookingSource = o["booking_source"].optString();
    m.patient = o["patient"].optInt64();
    m.createdBy = o["created_by"].int64();
    m.createdAt = readServiceTime(o["created_at"]);
    return m;
}

} // namespace orv
