/*
 * Serves a clinic's payment totals for one day, worked out from the bookings on every request, so
 * nothing is cached and a payment recorded later shows in the next answer. A request passes the
 * token check, then the clinic and date checks, and only then is the day summed. The demo history
 * is separate: it fills the same kind of booking store with finished visits on two past days,
 * shaped so that the summary can count them.
 */
#include "fake_payments.h"

#include "demo_accounts.h"

#include "fake_session.h"

#include <QUrlQuery>

namespace orv::fake {

namespace {

// True once the patient has arrived, whatever stage the visit has reached. Any other state keeps
// the booking out of every total, even if money is recorded on it.
bool checkedIn(const QString& state)
{
    return state == QLatin1String("present") || state == QLatin1String("waiting") ||
           state == QLatin1String("in_progress") || state == QLatin1String("done");
}

} // namespace

// The route captures this object's address and the bookings and session are held as plain
// pointers, so all three must outlive the service's use of the route. A null session turns the
// token check off.
FakePayments::FakePayments(FakeService& service, const FakeBookings& bookings, const FakeSession* session)
    : bookings_(&bookings), session_(session)
{
    service.route(QStringLiteral("GET"), QStringLiteral("/{clinicId}/payment/summary/"),
                  [this](const FakeRequest& r) { return answer(r); });
}

Json FakePayments::summary(qint64 clinic, const QString& date) const
{
    qint64 cash = 0, card = 0, cashRefunded = 0, cardRefunded = 0, visits = 0, free = 0;
    for (const FakeBooking* b : bookings_->day(clinic, date)) {
        if (!checkedIn(b->state))
            continue;
        ++visits;
        // Collected money comes from the per-method totals, while refunds and the free check below
        // read the payment object, so a booking has to carry both in agreement.
        cash += b->collectedBy.value(QStringLiteral("cash"));
        card += b->collectedBy.value(QStringLiteral("card"));
        const Json& payment = b->payment;
        const bool paid = payment.is_object() && payment.value("collected", qint64(0)) > 0;
        // A visit counts as free only when done: a patient still waiting may yet pay.
        if (!paid && b->state == QLatin1String("done"))
            ++free;
        // The key is checked first because indexing a const JSON object by a missing key is
        // undefined.
        if (!payment.is_object() || !payment.contains("refunds") || !payment["refunds"].is_array())
            continue;
        for (const Json& refund : payment["refunds"]) {
            const qint64 amount = refund.value("amount", qint64(0));
            // A refund with any other method, or none, is taken from cash. It counts on the day of
            // the visit, as no refund date is read.
            if (refund.value("payment_method", std::string()) == "card")
                cardRefunded += amount;
            else
                cashRefunded += amount;
        }
    }
    Json o = Json::object();
    o["date"] = toStd(date);
    o["cash_collected"] = cash;
    o["card_collected"] = card;
    o["cash_refunded"] = cashRefunded;
    o["card_refunded"] = cardRefunded;
    o["net"] = cash + card - cashRefunded - cardRefunded;
    o["entry_count"] = visits;
    o["free_visits"] = free;
    return o;
}

FakeAnswer FakePayments::answer(const FakeRequest& request) const
{
    if (session_) {
        auto who = session_->authenticate(request);
        if (!who)
            return who.error();
    }
    const auto clinic = request.intParam("clinicId");
    if (!clinic)
        return FakeAnswer::error(404, "NOT_FOUND");
    // The text itself, not the parsed day, is looked up and echoed, so it must be exactly ten
    // characters; an ISO date followed by a time could otherwise parse and match no booking.
    const QString date = QUrlQuery(request.query).queryItemValue(QStringLiteral("date"));
    const QDate day = QDate::fromString(date, Qt::ISODate);
    if (!day.isValid() || date.size() != 10)
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    return FakeAnswer::json(200, summary(*clinic, date));
}

void addDemoPaymentHistory(FakeBookings& bookings, const QDate& today)
{
    struct Row {
        const char* name;
        const char* phone;
        const char* gender;
        qint64 paid;
        const char* method;
        qint64 refunded;
        const char* refundMethod;
    };
    // Yesterday: a busier day with card payments and a card refund.
    const Row yesterday[] = {
        {"Layla Sabah", "+9647820202020", "female", 25000, "cash", 0, ""},
        {"Karrar Nabil", "+9647821212121", "male", 25000, "card", 0, ""},
        {"Huda Amer", "+9647822222222", "female", 40000, "card", 15000, "card"},
        {"Mustafa Adel", "+9647823232323", "male", 0, "", 0, ""},
        {"Tabarak Firas", "+9647824242424", "female", 25000, "cash", 5000, "cash"},
        {"Ali Raad", "+9647825252525", "male", 30000, "cash", 0, ""},
    };
    // Three days back: a short day, one visit for free.
    const Row earlier[] = {
        {"Nabaa Hazim", "+9647826262626", "female", 25000, "cash", 0, ""},
        {"Osama Walid", "+9647827272727", "male", 0, "", 0, ""},
        {"Sura Majid", "+9647828282828", "female", 25000, "card", 0, ""},
    };
    const struct {
        qint64 clinic;
        QList<qint64> doctors;
        qint64 createdBy;
    } clinics[] = {{11, {kDemoOneClinicUserId}, 101}, {22, {kDemoThreeClinicsUserId, 503}, 102}};
    // Adds every row to both clinics. Yesterday's rows alone give each clinic 80000 cash and 65000
    // card, less 5000 and 15000 refunded: net 125000 over 6 visits, 1 of them free.
    auto addDay = [&](const QDate& day, const Row* rows, int count) {
        for (const auto& c : clinics) {
            for (int i = 0; i < count; ++i) {
                const Row& row = rows[i];
                FakeBooking b;
                b.clinic = c.clinic;
                // Doctors take turns: in the second clinic even rows go to the first doctor and
                // odd rows to 503.
                b.doctor = c.doctors.at(i % c.doctors.size());
                b.date = day.toString(Qt::ISODate);
                b.fullName = QString::fromUtf8(row.name);
                b.phone = QString::fromLatin1(row.phone);
                b.gender = QString::fromLatin1(row.gender);
                b.state = QStringLiteral("done");
                b.bookingSource = i % 2 ? QStringLiteral("walk_in") : QStringLiteral("reservation");
                // Arrivals are five minutes apart, so row 5 arrives at 09:25; a table of more than
                // 12 rows would pass minute 59 and give an invalid time.
                b.arrivedAt = QDateTime(day, QTime(9, 5 * i), Qt::UTC).toString(Qt::ISODateWithMs);
                b.createdBy = c.createdBy;
                b.createdAt = QDateTime(day, QTime(7, i), Qt::UTC).toString(Qt::ISODateWithMs);
                // An unpaid row keeps its payment unset, which with the done state makes it a free
                // visit.
                if (row.paid > 0) {
                    const QString method = QString::fromLatin1(row.method);
                    Json refunds = Json::array();
                    if (row.refunded > 0)
                        refunds.push_back(Json{{"amount", row.refunded},
                                               {"description", "Refund"},
                                               {"payment_method", row.refundMethod}});
                    Json p = Json::object();
                    p["collected"] = row.paid;
                    p["refunded"] = row.refunded;
                    p["net"] = row.paid - row.refunded;
                    p["payment_method"] = toStd(method);
                    p["refunds"] = std::move(refunds);
                    b.payment = std::move(p);
                    b.collectedBy[method] = row.paid;
                }
                bookings.add(std::move(b));
            }
        }
    };
    addDay(today.addDays(-1), yesterday, int(std::size(yesterday)));
    addDay(today.addDays(-3), earlier, int(std::size(earlier)));
}

} // namespace orv::fake
