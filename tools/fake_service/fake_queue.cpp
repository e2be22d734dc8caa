/*
 * Serves a clinic's queue for the current day over HTTP and over one socket channel per clinic,
 * both reading the same bookings store. A route checks the caller, finds the booking, tests its
 * state, changes it in place and then calls changed(), whose handler sends the update or removal
 * to the clinic's open sockets. Payments are the exception: they go out in a frame of their own,
 * because socket entries leave the payment out. Control routes let a tester inject frames, edits,
 * walk-ins and withdrawals. The functions at the end seed the demo days these routes work on.
 */
#include "fake_queue.h"

#include "demo_accounts.h"

#include "fake_patients.h"
#include "fake_session.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>

namespace orv::fake {

namespace {

// True only for JSON integers: 11 passes, while 11.0 and "11" do not. Callers run this before
// get<qint64>(), which would otherwise throw on text or silently cut a fraction.
bool isInt(const Json& body, const char* key) { return body.contains(key) && body[key].is_number_integer(); }

FakeAnswer fakeQueueInvalid() { return FakeAnswer::error(400, "VALIDATION_ERROR"); }
FakeAnswer notFound() { return FakeAnswer::error(404, "QUEUE_ENTRY_NOT_FOUND"); }
FakeAnswer badState() { return FakeAnswer::error(409, "RESERVATION_INVALID_STATE"); }

// The states in which an entry can still be moved in the queue; in_progress, done and cancelled
// entries cannot be.
bool isWaiting(const QString& state)
{
    return state == QLatin1String("pending") || state == QLatin1String("present") ||
           state == QLatin1String("waiting");
}

// Takes running totals, not the latest amount: 30000 collected and 5000 refunded give a net of
// 25000.
Json payment(qint64 collected, qint64 refunded, const QString& method, Json refunds)
{
    Json p = Json::object();
    p["collected"] = collected;
    p["refunded"] = refunded;
    p["net"] = collected - refunded;
    p["payment_method"] = toStd(method);
    p["refunds"] = std::move(refunds);
    return p;
}

std::optional<qint64> queueSocketClinic(const QString& path)
{
    // Anchored at both ends, so "/ws/11/queue/" gives 11 while a longer path or a clinic that is
    // not all digits is no queue channel.
    static const QRegularExpression pattern(QStringLiteral("^/ws/([0-9]+)/queue/$"));
    const auto match = pattern.match(path);
    return match.hasMatch() ? std::optional(match.captured(1).toLongLong()) : std::nullopt;
}

} // namespace

// Routes, socket gate, control handlers and the change listener all capture this, so the queue
// must stay at its address and outlive their use. The socket connection has the service as its
// context, so destroying the queue would not end it.
FakeQueue::FakeQueue(FakeService& service, FakeBookings& bookings, const FakeSession* session, const Clock& clock)
    : service_(&service), bookings_(&bookings), session_(session), clock_(&clock)
{
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    service.route(get, QStringLiteral("/{clinicId}/queue/"), [this](const FakeRequest& r) { return page(r); });
    service.route(post, QStringLiteral("/{clinicId}/queue/reorder/"), [this](const FakeRequest& r) { return reorder(r); });
    service.route(get, QStringLiteral("/{clinicId}/queue/{id}/"), [this](const FakeRequest& r) { return single(r); });
    service.route(post, QStringLiteral("/{clinicId}/queue/{id}/call/"), [this](const FakeRequest& r) { return call(r); });
    service.route(post, QStringLiteral("/{clinicId}/queue/{id}/complete/"),
                  [this](const FakeRequest& r) { return complete(r); });
    service.route(post, QStringLiteral("/{clinicId}/queue/{id}/pay/"),
                  [this](const FakeRequest& r) { return money(r, false); });
    service.route(post, QStringLiteral("/{clinicId}/queue/{id}/refund/"),
                  [this](const FakeRequest& r) { return money(r, true); });
    service.route(QStringLiteral("PATCH"), QStringLiteral("/{clinicId}/reservations/{id}/patient/"),
                  [this](const FakeRequest& r) { return assignPatient(r); });

    // Only the queue's channels are decided here; the rest goes on to the
    // gate already in place (the session's token check).
    auto previous = service.socketGate();
    service.setSocketGate([this, previous](const FakeSocket& socket) -> std::optional<int> {
        // The earlier gate runs first and its refusal stands, also for queue channels. For other
        // paths its verdict is returned unchanged.
        const auto refusal = previous ? previous(socket) : std::nullopt;
        const auto clinic = queueSocketClinic(socket.path());
        if (!clinic || refusal)
            return refusal;
        // Without a session any bearer token is enough, but one must be present.
        if (!socket.bearerToken() || (session_ && !session_->userForAccessToken(*socket.bearerToken())))
            return 4001;
        // Checked after the token, so a caller who is not signed in gets 4001 even for a forbidden
        // clinic.
        if (forbidden_.contains(*clinic))
            return 4003;
        return std::nullopt;
    });
    QObject::connect(&service, &FakeService::socketOpened, &service, [this](FakeSocket* s) { opened(s); });

    // For a tester: {"clinic": n, "frame": {...}} sends the frame as given;
    // {"clinic": n, "id": m, "full_name"/"state"/"notes": ...} changes a
    // booking, which its channel then reports.
    service.control(post, QStringLiteral("queue-frame"), [this](const FakeRequest& r) {
        if (!r.json.is_object() || !isInt(r.json, "clinic"))
            return fakeQueueInvalid();
        const qint64 clinic = r.json["clinic"].get<qint64>();
        if (r.json.contains("frame")) {
            if (!r.json["frame"].is_object())
                return fakeQueueInvalid();
            // The frame goes out without touching any booking, so clients can be shown content
            // that the store does not hold.
            broadcast(clinic, r.json["frame"]);
            return FakeAnswer::json(200, Json::object());
        }
        if (!isInt(r.json, "id"))
            return fakeQueueInvalid();
        FakeBooking* b = bookings_->find(clinic, r.json["id"].get<qint64>());
        if (!b)
            return notFound();
        // Throws unless the key holds text, hence the is_string() test before each use. Keys of
        // another type are skipped, not refused, and a state is taken as given, without checking
        // it against the known ones.
        const auto text = [&r](const char* key) { return QString::fromStdString(r.json[key].get<std::string>()); };
        if (r.json.contains("full_name") && r.json["full_name"].is_string())
            b->fullName = text("full_name");
        if (r.json.contains("state") && r.json["state"].is_string())
            b->state = text("state");
        if (r.json.contains("notes") && r.json["notes"].is_string())
            b->notes = text("notes");
        // Called once after all edits, so a request changing name, state and notes is reported as
        // a single change.
        bookings_->changed(*b);
        return FakeAnswer::json(200, socketEntry(*b));
    });
    // {"clinic": n, "id": m}: the booking as the queue's routes answer it.
    service.control(post, QStringLiteral("queue-entry"), [this](const FakeRequest& r) {
        if (!r.json.is_object() || !isInt(r.json, "clinic") || !isInt(r.json, "id"))
            return fakeQueueInvalid();
        const FakeBooking* b = bookings_->find(r.json["clinic"].get<qint64>(), r.json["id"].get<qint64>());
        return b ? FakeAnswer::json(200, b->toJson()) : notFound();
    });
    // {"clinic": n}: today's bookings as the queue's routes answer them, so a
    // tester can follow one patient through the day by name.
    service.control(post, QStringLiteral("queue-day"), [this](const FakeRequest& r) {
        if (!r.json.is_object() || !isInt(r.json, "clinic"))
            return fakeQueueInvalid();
        Json out = Json::array();
        // Takes the day as the store gives it, without the filter and sort of queue(), so
        // cancelled bookings are not dropped here.
        for (const FakeBooking* b : bookings_->day(r.json["clinic"].get<qint64>(), today()))
            out.push_back(b->toJson());
        return FakeAnswer::json(200, out);
    });
    // {"clinic": n}: the clinic is withdrawn from the caller (close 4003).
    service.control(post, QStringLiteral("queue-withdraw"), [this](const FakeRequest& r) {
        if (!r.json.is_object() || !isInt(r.json, "clinic"))
            return fakeQueueInvalid();
        withdrawClinic(r.json["clinic"].get<qint64>());
        return FakeAnswer::json(200, Json::object());
    });
    // {"clinic": n, "full_name"?: text}: a walk-in another desk adds, waiting
    // today; its channel reports it.
    service.control(post, QStringLiteral("queue-walk-in"), [this](const FakeRequest& r) { return walkIn(r); });

    // A channel carries its own day only: a booking of another day (or one
    // moved away from today) leaves today's queue.
    bookings.onChanged([this](const FakeBooking& b) {
        // The date is compared with today at the moment of the change, not with the day the socket
        // was opened.
        const bool gone = b.state == QLatin1String("cancelled") || b.date != today();
        Json frame = gone ? Json{{"type", "remove"}, {"id", b.id}} : socketEntry(b);
        if (!frame.contains("type"))
            frame["type"] = "update";
        broadcast(b.clinic, frame);
    });
}

// The clinic is forbidden before its sockets are closed, so the refusal is already recorded when a
// client reacts to the close.
void FakeQueue::withdrawClinic(qint64 clinic)
{
    forbidClinic(clinic);
    for (FakeSocket* s : sockets(clinic))
        s->close(4003, QStringLiteral("forbidden"));
}

// The local calendar day, although timestamps are written in UTC: at 22:30 UTC on a machine three
// hours ahead, this is already the next day. The ISO text is compared directly with a booking's
// date.
QString FakeQueue::today() const { return clock_->now().toLocalTime().date().toString(Qt::ISODate); }

// Drops three keys that the HTTP routes do answer with, so a channel learns of payments only
// through "payment_updated" frames.
Json FakeQueue::socketEntry(const FakeBooking& booking)
{
    Json o = booking.toJson();
    o.erase("clinic");
    o.erase("created_by");
    o.erase("payment");
    return o;
}

// Returns a separate list, so callers can send to or close its sockets without iterating over
// sockets_ itself. Entries that are gone or no longer open are skipped.
QList<FakeSocket*> FakeQueue::sockets(qint64 clinic) const
{
    QList<FakeSocket*> out;
    for (const auto& s : sockets_) {
        if (s && s->isOpen() && clinicOf_.value(s.data()) == clinic)
            out << s.data();
    }
    return out;
}

void FakeQueue::opened(FakeSocket* socket)
{
    const auto clinic = queueSocketClinic(socket->path());
    // A refused socket is already closing.
    if (!clinic || !socket->isOpen())
        return;
    // Registered before the snapshot goes out. With snapshots held, the socket still receives
    // every later broadcast for its clinic.
    sockets_.append(socket);
    clinicOf_.insert(socket, *clinic);
    if (!holdSnapshots_)
        socket->send(snapshotFrame(*clinic));
}

Json FakeQueue::snapshotFrame(qint64 clinic) const
{
    Json entries = Json::array();
    for (const FakeBooking* b : queue(clinic))
        entries.push_back(socketEntry(*b));
    return Json{{"type", "snapshot"}, {"entries", entries}};
}

void FakeQueue::broadcast(qint64 clinic, const Json& frame)
{
    for (FakeSocket* s : sockets(clinic))
        s->send(frame);
}

// An empty result means the request may go on. The session is checked before the clinic id, and
// page and reorder dereference that id on the strength of this check, so they must call this
// first.
std::optional<FakeAnswer> FakeQueue::refuse(const FakeRequest& request) const
{
    if (session_) {
        auto who = session_->authenticate(request);
        if (!who)
            return who.error();
    }
    if (!request.intParam("clinicId"))
        return FakeAnswer::error(404, "NOT_FOUND");
    return std::nullopt;
}

// Null both for ids that cannot be read and for a booking the clinic does not have; the routes
// answer the two alike.
FakeBooking* FakeQueue::entry(const FakeRequest& request)
{
    const auto clinic = request.intParam("clinicId");
    const auto id = request.intParam("id");
    return clinic && id ? bookings_->find(*clinic, *id) : nullptr;
}

// The day's queue in call order. Done and in-progress entries stay in it; only cancelled ones are
// left out.
QList<const FakeBooking*> FakeQueue::queue(qint64 clinic) const
{
    QList<const FakeBooking*> out;
    for (const FakeBooking* b : bookings_->day(clinic, today())) {
        if (b->state != QLatin1String("cancelled"))
            out << b;
    }
    // Stable, so entries with equal call orders keep the order the store gave them and pages do
    // not shuffle between requests.
    std::stable_sort(out.begin(), out.end(),
                     [](const FakeBooking* a, const FakeBooking* b) { return a->callOrder < b->callOrder; });
    return out;
}

FakeAnswer FakeQueue::page(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return *refused;
    const QUrlQuery query(request.query);
    bool pageOk = false;
    bool sizeOk = false;
    const int page = query.queryItemValue(QStringLiteral("page")).toInt(&pageOk);
    const int size = query.queryItemValue(QStringLiteral("page_size")).toInt(&sizeOk);
    // Both parameters are required: a missing one fails to parse and is answered as invalid, there
    // are no defaults.
    if (!pageOk || !sizeOk || page < 1 || size < 1)
        return fakeQueueInvalid();
    const auto all = queue(*request.intParam("clinicId"));
    Json results = Json::array();
    // Page 2 with size 10 covers indexes 10 to 19. The products are computed in qsizetype, so
    // large page numbers do not overflow int on 64-bit builds. A page past the end has empty
    // results but still carries the total.
    for (qsizetype i = qsizetype(page - 1) * size; i < all.size() && i < qsizetype(page) * size; ++i)
        results.push_back(all.at(i)->toJson());
    return FakeAnswer::json(200, Json{{"total", all.size()}, {"page", page}, {"page_size", size}, {"results", results}});
}

FakeAnswer FakeQueue::single(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return *refused;
    const FakeBooking* b = entry(request);
    return b ? FakeAnswer::json(200, b->toJson()) : notFound();
}

FakeAnswer FakeQueue::call(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return *refused;
    FakeBooking* b = entry(request);
    if (!b)
        return notFound();
    // A pending patient has not arrived and cannot be called, and a second call fails because the
    // first left the booking in_progress.
    if (b->state != QLatin1String("present") && b->state != QLatin1String("waiting"))
        return badState();
    b->state = QStringLiteral("in_progress");
    // These callbacks run before the change is announced, with the booking already in_progress.
    for (const auto& told : called_)
        told(*b);
    bookings_->changed(*b);
    return FakeAnswer::json(200, b->toJson());
}

FakeAnswer FakeQueue::complete(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return *refused;
    FakeBooking* b = entry(request);
    if (!b)
        return notFound();
    // Looser than call: a pending, present or waiting booking may be completed without having been
    // called.
    if (b->state == QLatin1String("done") || b->state == QLatin1String("cancelled"))
        return badState();
    b->state = QStringLiteral("done");
    bookings_->changed(*b);
    return FakeAnswer::json(200, b->toJson());
}

// Closes the visit from outside the queue's own routes. It does nothing when the patient has no
// booking in progress today, and closes each of them if there are several.
void FakeQueue::completeVisitOf(qint64 clinic, qint64 patient)
{
    for (const FakeBooking* entry : queue(clinic)) {
        if (entry->patient != patient || entry->state != QLatin1String("in_progress"))
            continue;
        // queue() hands out const pointers, so the booking is looked up again to get one that can
        // be changed.
        FakeBooking* b = bookings_->find(clinic, entry->id);
        b->state = QStringLiteral("done");
        bookings_->changed(*b);
    }
}

FakeAnswer FakeQueue::walkIn(const FakeRequest& request)
{
    const Json& body = request.json;
    if (!body.is_object() || !isInt(body, "clinic"))
        return fakeQueueInvalid();
    const qint64 clinic = body["clinic"].get<qint64>();
    const QString date = today();
    FakeBooking b;
    b.clinic = clinic;
    // Doctor and creator are copied from the first booking of the day, hence the break. On an
    // empty day both keep their FakeBooking defaults.
    for (const FakeBooking* other : bookings_->day(clinic, date)) {
        b.doctor = other->doctor;
        b.createdBy = other->createdBy;
        break;
    }
    b.date = date;
    b.fullName = request.jsonText("full_name").value_or(QStringLiteral("Walk-in patient"));
    // The last three digits are the number of bookings already on that day, padded with zeros:
    // with 7 of them the number ends in 007. They start over after 999.
    b.phone = QStringLiteral("+9647700000%1").arg(bookings_->day(clinic, date).size() % 1000, 3, 10, QLatin1Char('0'));
    b.state = QStringLiteral("waiting");
    b.bookingSource = QStringLiteral("walk_in");
    const QString now = clock_->now().toUTC().toString(Qt::ISODateWithMs);
    b.createdAt = now;
    b.arrivedAt = now;
    // b has been moved from, so the stored booking is the one to announce and answer with.
    const FakeBooking& added = bookings_->add(std::move(b));
    bookings_->changed(added);
    return FakeAnswer::json(201, added.toJson());
}

// Shared by pay and refund. An unknown booking is answered before the body is looked at, and a
// malformed body before the cancelled state.
FakeAnswer FakeQueue::money(const FakeRequest& request, bool refund)
{
    if (auto refused = refuse(request))
        return *refused;
    FakeBooking* b = entry(request);
    if (!b)
        return notFound();
    const Json& body = request.json;
    const auto method = request.jsonText("payment_method");
    if (!body.is_object() || !isInt(body, "amount") || body["amount"].get<qint64>() <= 0 || !method ||
        (*method != QLatin1String("cash") && *method != QLatin1String("card")) ||
        (body.contains("description") && !body["description"].is_string()))
        return fakeQueueInvalid();
    if (b->state == QLatin1String("cancelled"))
        return badState();
    const qint64 amount = body["amount"].get<qint64>();
    const Json& old = b->payment;
    // A booking without a payment object starts from zero. The totals and the refund list are
    // copied out here, since b->payment is replaced as a whole below.
    qint64 collected = old.is_object() ? old.value("collected", qint64(0)) : 0;
    qint64 refunded = old.is_object() ? old.value("refunded", qint64(0)) : 0;
    Json refunds = old.is_object() && old.contains("refunds") ? old["refunds"] : Json::array();
    if (refund) {
        // The limit is what is left after earlier refunds: with 30000 collected and 5000 refunded,
        // 25000 passes and 25001 is refused. Net therefore never drops below zero here.
        if (amount > collected - refunded)
            return FakeAnswer::error(400, "REFUND_EXCEEDS_NET");
        refunded += amount;
        refunds.push_back(Json{{"amount", amount},
                               {"description", body.value("description", std::string())},
                               {"payment_method", toStd(*method)}});
    } else {
        collected += amount;
        // Kept per method because the payment object names only one, that of the latest pay or
        // refund. Refunds do not reduce this figure; they carry their own method in the refund
        // list.
        b->collectedBy[*method] += amount;
    }
    b->payment = payment(collected, refunded, *method, std::move(refunds));
    // Sent here because a payment alone does not call changed(). When the state moves on below, an
    // update frame follows this one.
    broadcast(b->clinic, Json{{"type", "payment_updated"}, {"id", b->id}, {"payment", b->payment}});
    // A paid arrival waits for the doctor.
    if (!refund && b->state == QLatin1String("present")) {
        b->state = QStringLiteral("waiting");
        bookings_->changed(*b);
    }
    return FakeAnswer::json(200, b->toJson());
}

// Moves one entry among those still waiting and deals their existing call orders out again, so
// in-progress and done entries keep theirs. Answers with the entries whose order changed, an empty
// array when none did.
FakeAnswer FakeQueue::reorder(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return *refused;
    const Json& body = request.json;
    if (!body.is_object() || !isInt(body, "reservation_id") || !isInt(body, "call_order") ||
        body["call_order"].get<qint64>() < 1)
        return fakeQueueInvalid();
    const qint64 clinic = *request.intParam("clinicId");
    FakeBooking* moved = bookings_->find(clinic, body["reservation_id"].get<qint64>());
    if (!moved)
        return notFound();
    if (!isWaiting(moved->state))
        return badState();
    // The waiting entries in call order, with the moved one at its new place.
    QList<qint64> ids;
    for (const FakeBooking* b : queue(clinic)) {
        if (isWaiting(b->state) && b->id != moved->id)
            ids << b->id;
    }
    // The requested place counts from 1 among the waiting entries and is not a callOrder value.
    // With two others waiting, 1 puts the entry first, and 3 or anything larger puts it last.
    ids.insert(std::clamp<qsizetype>(body["call_order"].get<qint64>() - 1, 0, ids.size()), moved->id);
    // Collected before any entry is changed. If A, B and C hold 1, 2 and 4 and C moves to the
    // front, the ids are C, A, B and the sorted orders 1, 2, 4, so C gets 1, A gets 2 and B gets
    // 4.
    QList<qint64> orders;
    for (qint64 id : ids)
        orders << bookings_->find(clinic, id)->callOrder;
    std::sort(orders.begin(), orders.end());
    Json out = Json::array();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        FakeBooking* b = bookings_->find(clinic, ids.at(i));
        // Entries that keep their order are neither answered nor broadcast, so a move to the same
        // place sends nothing.
        if (b->callOrder == orders.at(i))
            continue;
        b->callOrder = orders.at(i);
        out.push_back(b->toJson());
        bookings_->changed(*b);
    }
    return FakeAnswer::json(200, out);
}

FakeAnswer FakeQueue::assignPatient(const FakeRequest& request)
{
    if (auto refused = refuse(request))
        return *refused;
    FakeBooking* b = entry(request);
    if (!b)
        return FakeAnswer::error(404, "RESERVATION_NOT_FOUND");
    const Json& body = request.json;
    if (!body.is_object() || !isInt(body, "patient_id"))
        return fakeQueueInvalid();
    if (b->state == QLatin1String("cancelled"))
        return badState();
    // Replaces any earlier link. The id is stored as sent, without looking it up among the
    // patients.
    b->patient = body["patient_id"].get<qint64>();
    bookings_->changed(*b);
    return FakeAnswer::json(200, b->toJson());
}

// Seeds the same rows for two clinics. The row index alone decides doctor, source, patient id,
// method and times, so inserting a row shifts these for all rows after it.
void addDemoQueue(FakeBookings& bookings, const QDate& today)
{
    struct Row {
        const char* name;
        const char* phone;
        int age;
        const char* gender;
        const char* state;
        qint64 paid;
        qint64 refunded;
        bool linked;
        bool vitals;
    };
    const Row rows[] = {
        {"Noor Hussein", "+9647801010101", 23, "female", "waiting", 25000, 0, true, true},
        {"Omar Faisal", "+9647802020202", 39, "male", "present", 25000, 0, true, false},
        {"Sara Mahdi", "+9647803030303", 8, "female", "pending", 0, 0, false, false},
        {"Hassan Abbas", "+9647804040404", 57, "male", "waiting", 30000, 5000, true, false},
        {"Maryam Qasim", "+9647805050505", 31, "female", "done", 25000, 0, true, false},
        {"Yousif Ahmed", "+9647806060606", 66, "male", "done", 25000, 25000, true, false},
        {"Rusul Kadhim", "+9647807070707", 19, "female", "pending", 0, 0, false, false},
        {"Abbas Jawad", "+9647808080808", 44, "male", "present", 0, 0, true, true},
        {"Shahad Ali", "+9647809090909", 27, "female", "waiting", 25000, 0, true, false},
        {"Haider Salim", "+9647810101010", 50, "male", "pending", 0, 0, false, false},
        {"Zahraa Muhsin", "+9647811111111", 36, "female", "done", 40000, 10000, true, false},
        {"Muntadher Rahim", "+9647812121212", 12, "male", "pending", 0, 0, false, false},
        {"Aya Karim", "+9647813131313", 29, "female", "waiting", 25000, 0, true, false},
        {"Saif Hamid", "+9647814141414", 41, "male", "pending", 0, 0, false, false},
        {"Dua Jasim", "+9647815151515", 33, "female", "present", 25000, 0, true, false},
        {"Mohammed Taha", "+9647816161616", 70, "male", "done", 25000, 0, true, false},
        {"Ruqaya Hadi", "+9647817171717", 25, "female", "cancelled", 0, 0, false, false},
        {"Ammar Yasir", "+9647818181818", 48, "male", "pending", 0, 0, false, false},
    };
    const struct {
        qint64 clinic;
        QList<qint64> doctors;
        qint64 createdBy;
    } clinics[] = {{11, {kDemoOneClinicUserId}, 101}, {22, {kDemoThreeClinicsUserId, 503}, 102}};
    const QString date = today.toString(Qt::ISODate);
    for (const auto& c : clinics) {
        int i = 0;
        for (const Row& row : rows) {
            FakeBooking b;
            b.clinic = c.clinic;
            // Doctors take turns: with two of them, even rows go to the first and odd rows to the
            // second.
            b.doctor = c.doctors.at(i % c.doctors.size());
            b.date = date;
            b.fullName = QString::fromUtf8(row.name);
            b.phone = QString::fromLatin1(row.phone);
            b.age = row.age;
            b.gender = QString::fromLatin1(row.gender);
            b.state = QString::fromLatin1(row.state);
            b.bookingSource = i % 3 == 0 ? QStringLiteral("walk_in") : QStringLiteral("reservation");
            // Row 3 becomes patient 9603 in clinic 11 and 10703 in clinic 22. The ranges stay
            // apart as long as there are at most 100 rows.
            if (row.linked)
                b.patient = 8500 + c.clinic * 100 + i;
            // Pending and cancelled bookings have no arrival. The others arrive two minutes apart,
            // row 3 at 09:06 UTC; the minute is only valid below 60, so the table can hold 30 rows
            // this way.
            if (b.state != QLatin1String("pending") && b.state != QLatin1String("cancelled"))
                b.arrivedAt = QDateTime(today, QTime(9, 2 * i), Qt::UTC).toString(Qt::ISODateWithMs);
            if (row.paid > 0) {
                Json refunds = Json::array();
                // The refund is in cash whatever the payment method was. Row 3 pays 30000 by card
                // and gets 5000 back in cash, which leaves a net of 25000.
                if (row.refunded > 0)
                    refunds.push_back(Json{{"amount", row.refunded}, {"description", "Refund"}, {"payment_method", "cash"}});
                const QString method = i % 2 ? QStringLiteral("card") : QStringLiteral("cash");
                b.payment = payment(row.paid, row.refunded, method, std::move(refunds));
                // The full amount collected, before refunds, as the pay route records it.
                b.collectedBy[method] = row.paid;
            }
            b.requiresVitals = row.vitals;
            b.createdBy = c.createdBy;
            b.createdAt = QDateTime(today, QTime(7, i), Qt::UTC).toString(Qt::ISODateWithMs);
            bookings.add(std::move(b));
            ++i;
        }
    }
}

void addDemoQueuePatients(FakeBookings& bookings, FakePatients& patients, const QDate& today)
{
    // The cardiology centre's day too, for its front desk whose patient files are refused.
    const struct {
        qint64 clinic;
        qint64 doctor;
        qint64 createdBy;
    } days[] = {{11, kDemoOneClinicUserId, 101}, {21, kDemoThreeClinicsUserId, 102}};
    for (const auto& day : days)
        addDemoQueuePatients(bookings, patients, today, day.clinic, day.doctor, day.createdBy);
}

// Books up to three patients who have a record in the clinic, so their queue entries show the same
// name, phone, age and gender as the patient files.
void addDemoQueuePatients(FakeBookings& bookings, FakePatients& patients, const QDate& today, qint64 clinic,
                          qint64 doctor, qint64 createdBy)
{
    // Matched by index to the patient ids, so a missing first record leaves this group without an
    // entry in progress.
    const char* states[] = {"in_progress", "waiting", "waiting"};
    const QString date = today.toString(Qt::ISODate);
    for (int i = 0; i < 3; ++i) {
        // Clinic 11 gives the ids 1101, 1102 and 1103; the patient records must be seeded under
        // these ids before this runs.
        const qint64 patientId = clinic * 100 + 1 + i;
        const Json* record = patients.patientRecord(clinic, patientId);
        if (!record)
            continue;
        FakeBooking b;
        b.clinic = clinic;
        b.doctor = doctor;
        b.date = date;
        b.fullName = QString::fromStdString((*record)["full_name"].get<std::string>());
        b.phone = QString::fromStdString((*record)["phone"].get<std::string>());
        b.age = (*record)["age"];
        b.gender = QString::fromStdString((*record)["gender"].get<std::string>());
        b.state = QString::fromLatin1(states[i]);
        b.patient = patientId;
        b.bookingSource = QStringLiteral("reservation");
        // Arrivals at 08:10, 08:15 and 08:20 UTC, ahead of the 09:00 start that addDemoQueue uses.
        b.arrivedAt = QDateTime(today, QTime(8, 10 + 5 * i), Qt::UTC).toString(Qt::ISODateWithMs);
        b.createdBy = createdBy;
        b.createdAt = QDateTime(today, QTime(7, 40 + i), Qt::UTC).toString(Qt::ISODateWithMs);
        bookings.add(std::move(b));
    }
}

} // namespace orv::fake
