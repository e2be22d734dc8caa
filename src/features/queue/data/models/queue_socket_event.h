#pragma once
#include "core/booking/queue_entry.h"
#include "core/json/json_view.h"

#include <QDateTime>
#include <QList>

#include <optional>
#include <stdexcept>
#include <variant>

namespace orv {

// An entry as the queue channel sends it: no clinic, creator or payment.
struct QueueSocketEntry {
    qint64 id = 0;
    qint64 bookingOrder = 0;
    qint64 callOrder = 0;
    QString state;
    QString fullName;
    QString phone;
    std::optional<qint64> patient;
    qint64 doctor = 0;
    QString notes;
    QString age;
    QString gender;
    QString date;
    QDateTime createdAt;
    std::optional<QDateTime> arrivedAt;
    // None when the frame does not say.
    std::optional<bool> requiresVitals;
    std::optional<QString> bookingSource;

    static QueueSocketEntry fromJson(const JsonView& json);
    // The caller decides arrival, payment and vitals; the frame's own are not used here.
    QueueEntry toEntity(std::optional<QDateTime> arrivedAt, qint64 clinicId, std::optional<Payment> payment,
                        bool requiresVitals) const;
};

struct QueueSnapshotEvent {
    QList<QueueSocketEntry> entries;
};
struct QueueUpdateEvent {
    QueueSocketEntry entry;
};
struct QueueRemoveEvent {
    qint64 id = 0;
};
struct QueuePaymentUpdatedEvent {
    qint64 id = 0;
    Payment payment;
};
struct QueueVitalsUpdatedEvent {
    qint64 patientId = 0;
};
struct QueueClinicalDataUpdatedEvent {
    qint64 patientId = 0;
};

using QueueSocketEvent = std::variant<QueueSnapshotEvent, QueueUpdateEvent, QueueRemoveEvent, QueuePaymentUpdatedEvent,
                                      QueueVitalsUpdatedEvent, QueueClinicalDataUpdatedEvent>;

// A frame of a type the channel does not send.
class QueueEventFormatError : public std::runtime_error {
public:
    explicit QueueEventFormatError(const QString& message) : std::runtime_error(toStd(message)) {}
};

// One decoded frame object. Throws JsonFormatError for a missing or mistyped
// key, DateTimeFormatError for a date-time that does not parse, and
// QueueEventFormatError ("Unknown event type: …") for any other type.
QueueSocketEvent queueSocketEventFromJson(const JsonView& frame);

// Close code 4001 and 4003, put on the event stream before its end.
struct QueueWebSocketAuthExpired : std::runtime_error {
    QueueWebSocketAuthExpired() : std::runtime_error("queue channel: authorization expired") {}
};
struct QueueWebSocketClinicForbidden : std::runtime_error {
    QueueWebSocketClinicForbidden() : std::runtime_error("queue channel: clinic forbidden") {}
};

} // namespace orv
