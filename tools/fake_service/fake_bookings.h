#pragma once
#include "core/json/json_view.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace orv::fake {

// One booking, which is also its queue entry: the reservations routes and
// the queue's routes serve the same records.
struct FakeBooking {
    qint64 id = 0;
    qint64 clinic = 0;
    qint64 doctor = 0;
    QString date;
    qint64 bookingOrder = 0;
    qint64 callOrder = 0;
    QString fullName;
    QString phone;
    Json age;              // any JSON value, as the client sent it or null
    std::optional<QString> gender;
    std::optional<QString> notes;
    QString state = QStringLiteral("pending");
    std::optional<qint64> patient;
    qint64 createdBy = 0;
    QString createdAt;
    std::optional<QString> arrivedAt;
    QString bookingSource = QStringLiteral("reservation");
    Json payment;          // null or the payment object
    // What was taken by each method ("cash", "card"); the payment object
    // names only the last one. Not on the wire.
    QMap<QString, qint64> collectedBy;
    bool requiresVitals = false;

    // The object both the booking routes and the queue's routes answer.
    Json toJson() const;
};

// The bookings of every clinic, by id.
class FakeBookings {
public:
    // Gives the booking its id, and the next booking and call number of its
    // clinic and day when it has none.
    FakeBooking& add(FakeBooking booking);
    FakeBooking* find(qint64 clinic, qint64 id);
    // A clinic's bookings of one day, in booking order.
    QList<const FakeBooking*> day(qint64 clinic, const QString& date) const;
    QList<const FakeBooking*> all(qint64 clinic) const;

    // Told after every change a route makes, with the booking's new form.
    void onChanged(std::function<void(const FakeBooking&)> listener) { listeners_.append(std::move(listener)); }
    void changed(const FakeBooking& booking) const;

private:
    QMap<qint64, FakeBooking> bookings_;
    qint64 nextId_ = 9001;
    QList<std::function<void(const FakeBooking&)>> listeners_;
};

} // namespace orv::fake
