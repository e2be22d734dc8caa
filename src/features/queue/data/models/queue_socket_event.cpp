/*
 * Turns one decoded frame of the queue channel into a typed event, and a channel entry into the
 * queue's own entity. queueSocketEventFromJson picks the event by the "type" key and uses fromJson
 * for the entries inside; the store later calls toEntity, adding the clinic and whatever else the
 * frame cannot tell. Nothing is shared between calls, and a frame that does not read throws
 * instead of giving a partial event.
 */
#include "features/queue/data/models/queue_socket_event.h"

#include "core/booking/queue_entry_model.h"

namespace orv {

QueueSocketEntry QueueSocketEntry::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    QueueSocketEntry e;
    e.id = o["id"].int64();
    e.bookingOrder = o["booking_order"].int64();
    e.callOrder = o["call_order"].int64();
    e.state = o["state"].string();
    e.fullName = o["full_name"].string();
    e.phone = o["phone"].string();
    e.patient = o["patient"].optInt64();
    e.doctor = o["doctor"].int64();
    e.notes = o["notes"].optString().value_or(QString());
    e.age = normalizeAge(o["age"]);
    e.gender = o["gender"].optString().value_or(QString());
    e.date = o["date"].string();
    e.createdAt = readServiceTime(o["created_at"]);
    e.arrivedAt = readOptServiceTime(o["arrived_at"]);
    // Stays empty when the key is absent, so the caller can keep the value it already knows
    // instead of reading silence as false.
    e.requiresVitals = o["requires_vitals"].optBoolean();
    e.bookingSource = o["booking_source"].optString();
    return e;
}

// Does not set the paymentRead and paymentReadFailed flags; a caller replacing an entry must carry
// them over itself.
QueueEntry QueueSocketEntry::toEntity(std::optional<QDateTime> arrived, qint64 clinicId, std::optional<Payment> pay,
                                      bool vitals) const
{
    QueueEntry q;
    q.id = id;
    q.bookingOrder = bookingOrder;
    q.callOrder = callOrder;
    q.fullName = fullName;
    q.phone = phone;
    q.age = age;
    q.gender = gender;
    q.date = date;
    q.notes = notes;
    q.createdAt = createdAt;
    q.patientId = patient;
    q.doctorId = doctor;
    q.state = queueStateFromApi(state);
    q.bookingSource = bookingSourceFromApi(bookingSource);
    q.clinicId = clinicId;
    q.arrivedAt = std::move(arrived);
    q.payment = std::move(pay);
    q.requiresVitals = vitals;
    return q;
}

QueueSocketEvent queueSocketEventFromJson(const JsonView& json)
{
    const JsonView frame = json.object();
    const QString type = frame["type"].string();
    // One entry that fails to read throws out of the loop, so a snapshot is taken whole or not at
    // all.
    if (type == QLatin1String("snapshot")) {
        QueueSnapshotEvent e;
        for (const JsonView& entry : frame["entries"].array())
            e.entries << QueueSocketEntry::fromJson(entry);
        return e;
    }
    // An update carries the entry's keys in the frame itself, beside "type", not in a nested
    // object.
    if (type == QLatin1String("update"))
        return QueueUpdateEvent{QueueSocketEntry::fromJson(frame)};
    if (type == QLatin1String("remove"))
        return QueueRemoveEvent{frame["id"].int64()};
    if (type == QLatin1String("payment_updated"))
        return QueuePaymentUpdatedEvent{frame["id"].int64(),
                                        PaymentModelMapper::toEntity(PaymentModel::fromJson(frame["payment"]))};
    if (type == QLatin1String("vitals_updated"))
        return QueueVitalsUpdatedEvent{frame["patient"].int64()};
    if (type == QLatin1String("clinical_data_updated"))
        return QueueClinicalDataUpdatedEvent{frame["patient"].int64()};
    throw QueueEventFormatError(QStringLiteral("Unknown event type: ") + type);
}

} // namespace orv
