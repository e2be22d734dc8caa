/*
 * Keeps the bookings of all clinics in one store under a running id, with lookups by clinic and
 * day. Storing a booking does not tell the listeners; whoever changes one calls changed() itself.
 */
#include "fake_bookings.h"

#include <algorithm>

namespace orv::fake {

namespace {
// Absent values are sent as null, so their keys are present in every booking.
Json optText(const std::optional<QString>& v) { return v ? Json(toStd(*v)) : Json(); }
Json optInt(const std::optional<qint64>& v) { return v ? Json(*v) : Json(); }
} // namespace

Json FakeBooking::toJson() const
{
    Json o = Json::object();
    o["id"] = id;
    o["clinic"] = clinic;
    o["doctor"] = doctor;
    o["date"] = toStd(date);
    o["booking_order"] = bookingOrder;
    o["call_order"] = callOrder;
    o["full_name"] = toStd(fullName);
    o["phone"] = toStd(phone);
    o["age"] = age;
    o["gender"] = optText(gender);
    o["notes"] = optText(notes);
    o["state"] = toStd(state);
    o["booking_source"] = toStd(bookingSource);
    o["patient"] = optInt(patient);
    o["created_by"] = createdBy;
    o["created_at"] = toStd(createdAt);
    o["arrived_at"] = optText(arrivedAt);
    o["payment"] = payment;
    o["requires_vitals"] = requiresVitals;
    return o;
}

FakeBooking& FakeBookings::add(FakeBooking booking)
{
    booking.id = nextId_++;
    // A booking order of 0 asks for the next place of that clinic's day. With a highest booking
    // order of 4 and call order of 6, both become 7; on an empty day both become 1. Any other
    // value is kept, along with the call order given.
    if (booking.bookingOrder == 0) {
        qint64 last = 0;
        for (const FakeBooking* b : day(booking.clinic, booking.date))
            last = std::max({last, b->bookingOrder, b->callOrder});
        booking.bookingOrder = last + 1;
        booking.callOrder = last + 1;
    }
    return bookings_[booking.id] = std::move(booking);
}

// A booking of another clinic counts as not found.
FakeBooking* FakeBookings::find(qint64 clinic, qint64 id)
{
    auto it = bookings_.find(id);
    return it != bookings_.end() && it->clinic == clinic ? &*it : nullptr;
}

QList<const FakeBooking*> FakeBookings::day(qint64 clinic, const QString& date) const
{
    QList<const FakeBooking*> out;
    for (const FakeBooking& b : bookings_) {
        if (b.clinic == clinic && b.date == date)
            out.append(&b);
    }
    // Bookings of equal order keep the sequence in which the store lists them.
    std::stable_sort(out.begin(), out.end(),
                     [](const FakeBooking* a, const FakeBooking* b) { return a->bookingOrder < b->bookingOrder; });
    return out;
}

QList<const FakeBooking*> FakeBookings::all(qint64 clinic) const
{
    QList<const FakeBooking*> out;
    for (const FakeBooking& b : bookings_) {
        if (b.clinic == clinic)
            out.append(&b);
    }
    return out;
}

// Listeners run one after another, before this returns.
void FakeBookings::changed(const FakeBooking& booking) const
{
    for (const auto& listener : listeners_)
        listener(booking);
}

} // namespace orv::fake
