/*
 * Reads queue pages and entries from the service's JSON into models, then maps the models to
 * entities. Reading goes from page to entry to payment to refunds, and an exception at any depth
 * leaves the whole chain, so one malformed entry fails its page. State, payment method and booking
 * source stay plain text in the models; the mappers turn them into enums, where an unknown text
 * does not throw.
 */
#include "core/booking/queue_entry_model.h"

#include <cmath>

namespace orv {

QString jsonValueText(const JsonView& value)
{
    if (value.isNull())
        return {};
    const Json& raw = value.raw();
    // A string is taken by its content, because dump() would add the JSON quotes and escapes.
    return raw.is_string() ? toQString(raw.get_ref<const std::string&>()) : toQString(raw.dump());
}

QString normalizeAge(const JsonView& value)
{
    const QString text = jsonValueText(value);
    // An integer keeps its digits from the JSON text; going through a double could round a large
    // one.
    if (value.isNull() || value.raw().is_number_integer())
        return text;
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    // Beyond 2^53 the double no longer holds the integer that was sent.
    constexpr double kExact = 9007199254740992.0;
    // 30.0 and " 30 " pass and become "30". "30.5", "abc" and numbers past 2^53 come back as sent,
    // with any surrounding spaces.
    if (!ok || !std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > kExact)
        return text;
    return QString::number(qint64(number));
}

RefundModel RefundModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    RefundModel r;
    r.amount = o["amount"].int64();
    r.description = o["description"].optString().value_or(QString());
    r.paymentMethod = o["payment_method"].optString();
    return r;
}

PaymentModel PaymentModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    PaymentModel p;
    // Absent, collected counts as 0, while refunded and net are required.
    p.collected = o["collected"].optInt64().value_or(0);
    p.refunded = o["refunded"].int64();
    p.net = o["net"].int64();
    p.paymentMethod = o["payment_method"].optString();
    if (auto refunds = o["refunds"].optArray()) {
        for (const JsonView& r : *refunds)
            p.refunds << RefundModel::fromJson(r);
    }
    return p;
}

QueueEntryModel QueueEntryModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    QueueEntryModel m;
    m.id = o["id"].int64();
    m.clinic = o["clinic"].int64();
    m.doctor = o["doctor"].int64();
    m.date = o["date"].string();
    m.bookingOrder = o["booking_order"].int64();
    m.callOrder = o["call_order"].int64();
    m.fullName = o["full_name"].string();
    m.phone = o["phone"].string();
    m.age = normalizeAge(o["age"]);
    m.gender = o["gender"].optString().value_or(QString());
    m.state = o["state"].string();
    m.patient = o["patient"].optInt64();
    m.createdAt = readServiceTime(o["created_at"]);
    m.arrivedAt = readOptServiceTime(o["arrived_at"]);
    m.createdBy = o["created_by"].optInt64();
    m.notes = o["notes"].optString().value_or(QString());
    m.bookingSource = o["booking_source"].optString();
    // A null payment leaves the optional empty instead of being read as an object, which would
    // fail on its required amounts.
    if (const JsonView payment = o["payment"]; !payment.isNull())
        m.payment = PaymentModel::fromJson(payment);
    m.requiresVitals = o["requires_vitals"].optBoolean().value_or(false);
    return m;
}

QueuePageResponse QueuePageResponse::fromJson(const Json& json)
{
    const JsonView o = JsonView(json).object();
    QueuePageResponse page;
    page.total = o["total"].int64();
    o["page"].int64();
    o["page_size"].int64();
    for (const JsonView& entry : o["results"].array())
        page.results << QueueEntryModel::fromJson(entry);
    return page;
}

Refund RefundModelMapper::toEntity(const RefundModel&) { return {}; }

Payment PaymentModelMapper::toEntity(const PaymentModel& model)
{
    for (const RefundModel& r : model.refunds)
        RefundModelMapper::toEntity(r);
    // An unknown payment method becomes none and the amounts still carry over; net stays behind in
    // the model.
    return Payment{model.collected, model.refunded, paymentMethodFromApi(model.paymentMethod)};
}

QueueEntry QueueEntryModelMapper::toEntity(const QueueEntryModel& m)
{
    QueueEntry e;
    e.id = m.id;
    e.patientId = m.patient;
    e.clinicId = m.clinic;
    e.doctorId = m.doctor;
    e.date = m.date;
    e.fullName = m.fullName;
    e.phone = m.phone;
    e.age = m.age;
    e.gender = m.gender;
    e.bookingOrder = m.bookingOrder;
    e.callOrder = m.callOrder;
    // An unrecognised state text becomes pending here, so the entry stays in the list.
    e.state = queueStateFromApi(m.state);
    e.notes = m.notes;
    e.createdAt = m.createdAt;
    e.arrivedAt = m.arrivedAt;
    e.createdBy = m.createdBy;
    e.bookingSource = bookingSourceFromApi(m.bookingSource);
    // paymentRead keeps its default of true, so an entry mapped without a payment counts as read
    // and having none, not as still to be read.
    if (m.payment)
        e.payment = PaymentModelMapper::toEntity(*m.payment);
    e.requiresVitals = m.requiresVitals;
    return e;
}

} // namespace orv
