#pragma once
#include "core/booking/queue_entry.h"
#include "core/json/json_view.h"
#include "core/json/service_time.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <stdexcept>

namespace orv {

// Any JSON value as text: none gives "", a string unchanged, anything else
// as written ("42", "42.5").
QString jsonValueText(const JsonView& value);

// An age as the service sends it, as text: none gives "", a whole number
// (also 30.0 or " 30 ") its integer digits, anything else its text as sent.
QString normalizeAge(const JsonView& value);

struct RefundModel {
    qint64 amount = 0;
    QString description;
    std::optional<QString> paymentMethod;
    static RefundModel fromJson(const JsonView& json);
};

struct PaymentModel {
    qint64 collected = 0;
    qint64 refunded = 0;
    qint64 net = 0;
    std::optional<QString> paymentMethod;
    QList<RefundModel> refunds;
    static PaymentModel fromJson(const JsonView& json);
};

// One queue-entry object of the service. fromJson throws JsonFormatError
// for a missing, null or mistyped required key and DateTimeFormatError for
// a date-time that does not parse.
struct QueueEntryModel {
    qint64 id = 0;
    qint64 clinic = 0;
    qint64 doctor = 0;
    QString date;
    qint64 bookingOrder = 0;
    qint64 callOrder = 0;
    QString fullName;
    QString phone;
    QString age;
    QString gender;
    QString state;
    std::optional<qint64> patient;
    QDateTime createdAt;
    std::optional<QDateTime> arrivedAt;
    std::optional<qint64> createdBy;
    QString notes;
    std::optional<QString> bookingSource;
    std::optional<PaymentModel> payment;
    bool requiresVitals = false;

    static QueueEntryModel fromJson(const JsonView& json);
    static QueueEntryModel fromJson(const Json& json) { return fromJson(JsonView(json)); }
};

// A page of the day's queue; "page" and "page_size" are checked, not kept.
struct QueuePageResponse {
    qint64 total = 0;
    QList<QueueEntryModel> results;
    static QueuePageResponse fromJson(const Json& json);
};

namespace RefundModelMapper {
Refund toEntity(const RefundModel& model);
}
namespace PaymentModelMapper {
Payment toEntity(const PaymentModel& model);
}
namespace QueueEntryModelMapper {
QueueEntry toEntity(const QueueEntryModel& model);
}

} // namespace orv
