/*
 * Answers a clinic's booking requests from an in-memory store. The constructor registers the
 * handlers as routes, so control arrives from FakeService with the path parameters already filled
 * in. Handlers run refuse() first for the token and clinic id; those that change a booking then
 * check its body or state, write to the entry held by FakeBookings, call changed() and answer with
 * its JSON. addDemoBookings() stands apart from the routes and fills the same store through add(),
 * without calling changed().
 */
#include "fake_reservations.h"

#include "demo_accounts.h"

#include "fake_session.h"

#include <QUrlQuery>

namespace orv::fake {

namespace {

// Reads a path parameter as a whole number. Text that does not convert completely, such as "abc"
// or "12a", gives nullopt rather than 0, so callers can tell a bad id from a real one.
std::optional<qint64> param(const FakeRequest& request, const char* name)
{
    bool ok = false;
    const qint64 value = request.params.value(QLatin1String(name)).toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

bool fakeReservationsIsText(const Json& body, const char* key) { return body.contains(key) && body[key].is_string(); }
// An absent key passes as well as null: {} and {"notes": null} are both fine, {"notes": 5} is not.
bool isTextOrNull(const Json& body, const char* key)
{
    return !body.contains(key) || body[key].is_null() || body[key].is_string();
}
// Null becomes nullopt, which is how a PATCH with "notes": null clears the stored text.
std::optional<QString> fakeReservationsOptText(const Json& v)
{
    return v.is_string() ? std::optional(toQString(v.get<std::string>())) : std::nullopt;
}

FakeAnswer invalid() { return FakeAnswer::error(400, "VALIDATION_ERROR"); }

} // namespace

FakeReservations::FakeReservations(FakeService& service, FakeBookings& bookings, const FakeSession* session,
                                   const Clock& clock)
    : bookings_(&bookings), session_(session), clock_(&clock)
{
    const QString post = QStringLiteral("POST");
    // The handlers capture this and FakeService has no way to remove a route, so this object must
    // stay at its address for as long as the service takes requests.
    service.route(QStringLiteral("GET"), QStringLiteral("/{clinicId}/reservations/"),
                  [this](const FakeRequest& r) { return list(r); });
    service.route(post, QStringLiteral("/{clinicId}/reservations/"), [this](const FakeRequest& r) { return create(r); });
    service.route(QStringLiteral("PATCH"), QStringLiteral("/{clinicId}/reservations/{id}/"),
                  [this](const FakeRequest& r) { return update(r); });
    service.route(post, QStringLiteral("/{clinicId}/reservations/{id}/cancel/"),
                  [this](const FakeRequest& r) { return cancel(r); });
    service.route(post, QStringLiteral("/{clinicId}/reservations/{id}/arrive/"),
                  [this](const FakeRequest& r) { return arrive(r); });
}

// UTC text with milliseconds, the same form addDemoBookings() writes, so stored times compare
// alike whatever their source.
QString FakeReservations::now() const { return clock_->now().toUTC().toString(Qt::ISODateWithMs); }

// Returns the answer to stop with, or nullopt when the handler may go on. The token is judged
// before the clinic id, so a request wrong in both gets the session's error, not 404. Without a
// session the user is left untouched, and create() then records 0 as the creator.
std::optional<FakeAnswer> FakeReservations::refuse(const FakeRequest& request, qint64* user) const
{
    if (session_) {
        auto who = session_->authenticate(request);
        if (!who)
            return who.error();
        if (user)
            *user = *who;
    }
    // list() and create() dereference the clinic id without testing it again, so this check has to
    // come before them.
    if (!param(request, "clinicId"))
        return FakeAnswer::error(404, "NOT_FOUND");
    return std::nullopt;
}

// Null stands for a bad id in the path as well as for a booking the store does not find; handlers
// answer 404 to both. A non-null result points at the store's own entry, so writing through it is
// the update.
FakeBooking* FakeReservations::booking(const FakeRequest& request)
{
    const auto clinic = param(request, "clinicId");
    const auto id = param(request, "id");
    return clinic && id ? bookings_->find(*clinic, *id) : nullptr;
}

FakeAnswer FakeReservations::list(const FakeRequest& request) const
{
    if (auto refused = refuse(request, nullptr))
        return *refused;
    // The query is kept percent-encoded in the request, so each value is decoded here:
    // booking_source=walk%5Fin is compared as "walk_in".
    const QUrlQuery query(request.query);
    const QString date = query.queryItemValue(QStringLiteral("date"), QUrl::FullyDecoded);
    const QString source = query.queryItemValue(QStringLiteral("booking_source"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // A missing date reads as empty text and fails here too, which makes it the one required
    // filter.
    if (!QDate::fromString(date, Qt::ISODate).isValid())
        return invalid();
    Json out = Json::array();
    for (const FakeBooking* b : bookings_->day(*param(request, "clinicId"), date)) {
        // An empty filter lets everything through. With state=pending and no booking_source,
        // pending walk-ins and pending reservations are both listed.
        if ((source.isEmpty() || b->bookingSource == source) && (state.isEmpty() || b->state == state))
            out.push_back(b->toJson());
    }
    return FakeAnswer::json(200, out);
}

FakeAnswer FakeReservations::create(const FakeRequest& request)
{
    qint64 user = 0;
    if (auto refused = refuse(request, &user))
        return *refused;
    const Json& body = request.json;
    // The order matters: is_object() and contains() come before each [] because reading a missing
    // key from a const Json is undefined. The get calls further down rely on these type checks and
    // would throw on another type.
    if (!body.is_object() || !body.contains("doctor_id") || !body["doctor_id"].is_number_integer() ||
        !fakeReservationsIsText(body, "date") || !fakeReservationsIsText(body, "full_name") || !fakeReservationsIsText(body, "phone") ||
        !fakeReservationsIsText(body, "booking_source") || !isTextOrNull(body, "gender") || !isTextOrNull(body, "notes"))
        return invalid();
    const QString source = toQString(body["booking_source"].get<std::string>());
    const QString date = toQString(body["date"].get<std::string>());
    if ((source != QLatin1String("walk_in") && source != QLatin1String("reservation")) ||
        !QDate::fromString(date, Qt::ISODate).isValid() || body["full_name"].get<std::string>().empty())
        return invalid();
    FakeBooking b;
    b.clinic = *param(request, "clinicId");
    b.doctor = body["doctor_id"].get<qint64>();
    b.date = date;
    b.fullName = toQString(body["full_name"].get<std::string>());
    b.phone = toQString(body["phone"].get<std::string>());
    // The contains() test is repeated because isTextOrNull() also accepts an absent key.
    b.gender = body.contains("gender") ? fakeReservationsOptText(body["gender"]) : std::nullopt;
    b.notes = body.contains("notes") ? fakeReservationsOptText(body["notes"]) : std::nullopt;
    b.bookingSource = source;
    b.createdBy = user;
    b.createdAt = now();
    // The lookup uses the phone text as it stands, with no normalising, so the same number written
    // with spaces finds no link.
    if (auto it = linkedPhones_.find(b.phone); it != linkedPhones_.end())
        b.patient = *it;
    // b is moved from here, so the notification and the answer both use the reference that add()
    // returned.
    const FakeBooking& added = bookings_->add(std::move(b));
    bookings_->changed(added);
    return FakeAnswer::json(201, added.toJson());
}

// Changes just the fields present in the body. The text fields are checked before the first write,
// so {"full_name": "A", "phone": 5} gets 400 and the old name stays.
FakeAnswer FakeReservations::update(const FakeRequest& request)
{
    if (auto refused = refuse(request, nullptr))
        return *refused;
    FakeBooking* b = booking(request);
    if (!b)
        return FakeAnswer::error(404, "RESERVATION_NOT_FOUND");
    const Json& body = request.json;
    if (!body.is_object() || (body.contains("full_name") && !fakeReservationsIsText(body, "full_name")) ||
        (body.contains("phone") && !fakeReservationsIsText(body, "phone")) || !isTextOrNull(body, "notes") ||
        !isTextOrNull(body, "gender"))
        return invalid();
    // Tested after the body, so a malformed edit of a cancelled booking gets 400, not 422.
    if (b->state != QLatin1String("pending"))
        return FakeAnswer::error(422, "RESERVATION_INVALID_STATE");
    if (body.contains("full_name"))
        b->fullName = toQString(body["full_name"].get<std::string>());
    if (body.contains("phone"))
        b->phone = toQString(body["phone"].get<std::string>());
    // Three cases: an absent key keeps the old notes, null clears them, text replaces them. Gender
    // works the same way.
    if (body.contains("notes"))
        b->notes = fakeReservationsOptText(body["notes"]);
    if (body.contains("gender"))
        b->gender = fakeReservationsOptText(body["gender"]);
    if (body.contains("age"))
        b->age = body["age"];
    bookings_->changed(*b);
    return FakeAnswer::json(200, b->toJson());
}

// Reads no body and accepts every state but "cancelled". A second call gets 409, unless it repeats
// the first under its idempotency key: FakeService then replays the 200 without coming here.
FakeAnswer FakeReservations::cancel(const FakeRequest& request)
{
    if (auto refused = refuse(request, nullptr))
        return *refused;
    FakeBooking* b = booking(request);
    if (!b)
        return FakeAnswer::error(404, "RESERVATION_NOT_FOUND");
    if (b->state == QLatin1String("cancelled"))
        return FakeAnswer::error(409, "RESERVATION_ALREADY_CANCELLED");
    b->state = QStringLiteral("cancelled");
    bookings_->changed(*b);
    return FakeAnswer::json(200, b->toJson());
}

// Moves a booking from "pending" to "present" and ties it to the patient named in the body. The id
// is stored as given, without a lookup.
FakeAnswer FakeReservations::arrive(const FakeRequest& request)
{
    if (auto refused = refuse(request, nullptr))
        return *refused;
    FakeBooking* b = booking(request);
    if (!b)
        return FakeAnswer::error(404, "RESERVATION_NOT_FOUND");
    // The body is judged before the state, so a call without patient_id gets 400 even on a
    // cancelled booking.
    const Json& body = request.json;
    if (!body.is_object() || !body.contains("patient_id") || !body["patient_id"].is_number_integer())
        return invalid();
    if (b->state == QLatin1String("cancelled"))
        return FakeAnswer::error(409, "RESERVATION_ALREADY_CANCELLED");
    if (b->state == QLatin1String("present") || b->state == QLatin1String("waiting"))
        return FakeAnswer::error(409, "RESERVATION_ALREADY_CHECKED_IN");
    // What is left at this point are states such as "in_progress" and "done", past check-in but
    // not reported as checked in.
    if (b->state != QLatin1String("pending"))
        return FakeAnswer::error(409, "RESERVATION_INVALID_STATE");
    b->state = QStringLiteral("present");
    b->patient = body["patient_id"].get<qint64>();
    b->arrivedAt = now();
    bookings_->changed(*b);
    return FakeAnswer::json(200, b->toJson());
}

// Adds 7 rows for 2 days in 2 clinics, 28 bookings in all. Nothing looks for existing entries, so
// a second call adds them again.
void addDemoBookings(FakeBookings& bookings, const QDate& today)
{
    struct Row {
        const char* name;
        const char* phone;
        // Json rather than int, so that a row can leave the age null.
        Json age;
        const char* gender;
        const char* notes;
        const char* state;
    };
    const Row rows[] = {
        {"Ahmed Kareem", "+9647701112233", 34, "male", "Follow-up on blood pressure", "pending"},
        {"Zainab Ali", "+9647712223344", 28, "female", nullptr, "pending"},
        {"Mustafa Hadi", "+9647723334455", 5, "male", "First visit", "present"},
        {"Huda Salman", "+9647734445566", 61, "female", nullptr, "waiting"},
        {"Ali Jabbar", "+9647745556677", 45, "male", "Lab results", "in_progress"},
        {"Fatima Nasser", "+9647756667788", 52, "female", nullptr, "done"},
        {"Karrar Adel", "+9647767778899", Json(), nullptr, "Called to cancel", "cancelled"},
    };
    const struct {
        qint64 clinic;
        QList<qint64> doctors;
        qint64 createdBy;
    } clinics[] = {{11, {kDemoOneClinicUserId}, 101}, {22, {kDemoThreeClinicsUserId, 503}, 102}};
    for (const auto& c : clinics) {
        for (const QDate& day : {today, today.addDays(1)}) {
            // Restarts for each day, so a row gets the same doctor and minutes on both days.
            int i = 0;
            for (const Row& row : rows) {
                FakeBooking b;
                b.clinic = c.clinic;
                // Deals the rows out in turn: with two doctors, rows 0, 2, 4 and 6 go to the first
                // and 1, 3 and 5 to the second. The doctor list must not be empty, or the
                // remainder divides by zero.
                b.doctor = c.doctors.at(i % c.doctors.size());
                b.date = day.toString(Qt::ISODate);
                b.fullName = QString::fromUtf8(row.name);
                b.phone = QString::fromLatin1(row.phone);
                b.age = row.age;
                b.gender = row.gender ? std::optional(QString::fromLatin1(row.gender)) : std::nullopt;
                b.notes = row.notes ? std::optional(QString::fromUtf8(row.notes)) : std::nullopt;
                // Tomorrow nobody has arrived yet.
                b.state = day == today ? QString::fromLatin1(row.state)
                                       : (QLatin1String(row.state) == QLatin1String("cancelled")
                                              ? QStringLiteral("cancelled")
                                              : QStringLiteral("pending"));
                if (b.state != QLatin1String("pending") && b.state != QLatin1String("cancelled")) {
                    // Keeps patient ids distinct between clinics: row 2 gives 8000 + 110 + 2 =
                    // 8112 in clinic 11 and 8000 + 220 + 2 = 8222 in clinic 22. An eleventh row
                    // would break the tens digit pattern.
                    b.patient = 8000 + c.clinic * 10 + i;
                    // Row 2 arrives at 08:32. The minute is 30 + i, so the table must stay at 30
                    // rows or fewer for QTime to be valid.
                    b.arrivedAt = QDateTime(day, QTime(8, 30 + i), Qt::UTC).toString(Qt::ISODateWithMs);
                }
                b.createdBy = c.createdBy;
                b.createdAt = QDateTime(day.addDays(-1), QTime(10, i), Qt::UTC).toString(Qt::ISODateWithMs);
                bookings.add(std::move(b));
                ++i;
            }
        }
    }
}

} // namespace orv::fake
