#pragma once
#include "core/booking/booking_source.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace orv {

// Where an entry stands; the service decides every change.
enum class QueueEntryState { pending, present, waiting, inProgress, done, cancelled };

// Exact texts; "complete" is done, anything else pending.
QueueEntryState queueStateFromApi(const QString& text);

enum class PaymentMethod { cash, card };

// "cash" / "card".
QString paymentMethodWireText(PaymentMethod method);
// Exact: any other text, or none, gives none.
std::optional<PaymentMethod> paymentMethodFromApi(const std::optional<QString>& text);

// Amounts are whole Iraqi dinars.
struct Payment {
    qint64 collected = 0;
    qint64 refunded = 0;
    std::optional<PaymentMethod> method;
};

// Refunds are read to check them; the entry keeps none.
struct Refund {};

// Replacements for QueueEntry::copyWith; an unset field keeps its value.
struct QueueEntryChanges {
    std::optional<QString> fullName;
    std::optional<QString> phone;
    std::optional<QString> age;
    std::optional<QString> gender;
    std::optional<qint64> callOrder;
    std::optional<Payment> payment;
    std::optional<bool> requiresVitals;
};

// One row of the day's queue; its id is its reservation's. Entries are
// matched by id, so there is no equality.
struct QueueEntry {
    qint64 id = 0;
    std::optional<qint64> patientId;
    qint64 clinicId = 0;
    qint64 doctorId = 0;
    QString date;
    QString fullName;
    QString phone;
    QString age;
    QString gender;
    qint64 bookingOrder = 0;
    qint64 callOrder = 0;
    QueueEntryState state = QueueEntryState::pending;
    QString notes;
    QDateTime createdAt;
    std::optional<QDateTime> arrivedAt;
    std::optional<qint64> createdBy;
    std::optional<BookingSource> bookingSource;
    std::optional<Payment> payment;
    // False while the entry is known only from the live channel, which
    // carries no payment: no payment then means not read, not unpaid.
    bool paymentRead = true;
    // The last read of that payment failed; it is read again after a wait.
    bool paymentReadFailed = false;
    bool requiresVitals = false;

    QueueEntry copyWith(const QueueEntryChanges& changes) const;
    // Since arrival, or since creation before it.
    std::chrono::milliseconds waitedFor(const QDateTime& now) const;
    // "male" or "female" when the trimmed, lower-cased gender is one of them.
    std::optional<QString> genderForInput() const;
    // The whole part of a finite age of at least 1.
    std::optional<QString> ageForInput() const;
};

} // namespace orv
