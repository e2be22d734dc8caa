/*
 * Keeps a list of notifications per user and hands it out over a list route, a mark-as-read route
 * and a socket channel. New entries are stored by add; push calls it and then sends the result to
 * the user's open sockets, and the control route goes through push. A socket is tied to a user
 * once, when it opens, and that record decides who gets a frame. The handlers and the socket
 * callback hold a pointer to this object, so it must stay in place while the service runs.
 */
#include "fake_notifications.h"

#include "demo_accounts.h"
#include "fake_session.h"

namespace orv::fake {

namespace {
const QString kSocketPath = QStringLiteral("/ws/notifications/");
}

FakeNotifications::FakeNotifications(FakeService& service, const FakeSession& session, const Clock& clock)
    : service_(&service), session_(&session), clock_(&clock)
{
    service.route(QStringLiteral("GET"), QStringLiteral("/notifications/"),
                  [this](const FakeRequest& r) { return listRoute(r); });
    service.route(QStringLiteral("POST"), QStringLiteral("/notifications/{id}/read"),
                  [this](const FakeRequest& r) { return markRead(r); });
    service.control(QStringLiteral("POST"), QStringLiteral("notifications"),
                    [this](const FakeRequest& r) { return pushControl(r); });
    service.control(QStringLiteral("DELETE"), QStringLiteral("notifications"),
                    [this](const FakeRequest& r) { return clearControl(r); });
    QObject::connect(&service, &FakeService::socketOpened, &service, [this](FakeSocket* socket) {
        if (socket->path() != kSocketPath || !socket->isOpen())
            return;
        const auto token = socket->bearerToken();
        const auto user = token ? session_->userForAccessToken(*token) : std::nullopt;
        if (!user)
            return;
        // The owner is recorded even while snapshots are held, so such a channel still gets later
        // pushes. The entry stays when the token expires, since the token is not read again.
        owners_.append({QPointer<FakeSocket>(socket), *user});
        if (!holdSnapshots_)
            socket->send(Json{{"type", "snapshot"}, {"entries", list(*user)}});
    });
}

QString FakeNotifications::nowStamp() const
{
    return clock_->now().toUTC().toString(Qt::ISODateWithMs);
}

// Fills in what is missing, then puts the entry at the front of the user's list. An id already in
// that list is dropped first, so adding id 5000 twice leaves one entry, moved to the top with the
// new content.
Json FakeNotifications::add(qint64 userId, Json notification)
{
    if (!notification.contains("id"))
        notification["id"] = nextId_++;
    if (!notification.contains("created_at"))
        notification["created_at"] = toStd(nowStamp());
    auto& list = byUser_[userId];
    list.removeIf([id = notification["id"]](const Json& n) { return n.value("id", Json()) == id; });
    list.prepend(notification);
    return notification;
}

Json FakeNotifications::push(qint64 userId, Json notification)
{
    const Json stored = add(userId, std::move(notification));
    // The frame is a copy, so the added type is not stored and does not show up in the list route
    // or a snapshot.
    Json frame = stored;
    frame["type"] = "notification";
    for (auto* socket : sockets(userId))
        socket->send(frame);
    return stored;
}

Json FakeNotifications::list(qint64 userId) const
{
    Json out = Json::array();
    for (const auto& n : byUser_.value(userId))
        out.push_back(n);
    return out;
}

// An owner's QPointer turns null when its socket is destroyed, so a stale entry cannot match a new
// socket that happens to get the same address.
std::optional<qint64> FakeNotifications::userOfSocket(const FakeSocket* socket) const
{
    for (const auto& [s, user] : owners_)
        if (s == socket)
            return user;
    return std::nullopt;
}

QList<FakeSocket*> FakeNotifications::sockets(qint64 userId) const
{
    QList<FakeSocket*> open;
    for (auto* socket : service_->sockets())
        if (socket->isOpen() && userOfSocket(socket) == userId)
            open.append(socket);
    return open;
}

// Counts by path and not by owner, so a channel whose token named no user is included while it is
// open.
int FakeNotifications::openSocketCount() const
{
    int count = 0;
    for (auto* socket : service_->sockets())
        count += socket->isOpen() && socket->path() == kSocketPath;
    return count;
}

FakeAnswer FakeNotifications::listRoute(const FakeRequest& request) const
{
    const auto user = session_->authenticate(request);
    if (!user)
        return user.error();
    return FakeAnswer::json(200, list(*user));
}

FakeAnswer FakeNotifications::markRead(const FakeRequest& request)
{
    const auto user = session_->authenticate(request);
    if (!user)
        return user.error();
    const auto id = request.intParam("id");
    // The search stays within the caller's own list, so an id held only by another user answers
    // 404.
    for (auto& n : byUser_[*user]) {
        if (id && n.value("id", qint64(0)) == *id) {
            // A second call keeps the first read time.
            if (!n.contains("read_at") || n["read_at"].is_null())
                n["read_at"] = toStd(nowStamp());
            return FakeAnswer::json(200, n);
        }
    }
    return FakeAnswer::error(404, "NOT_FOUND");
}

// An integer user_id wins over a phone and is taken as it is, without a look at the session's
// users. A phone must match a user's stored number character for character.
std::optional<qint64> FakeNotifications::userOf(const Json& j) const
{
    if (j.contains("user_id") && j["user_id"].is_number_integer())
        return j["user_id"].get<qint64>();
    if (j.contains("phone") && j["phone"].is_string()) {
        for (const auto& record : session_->users())
            if (record.phone == toQString(j["phone"].get<std::string>()))
                return record.id;
    }
    return std::nullopt;
}

FakeAnswer FakeNotifications::pushControl(const FakeRequest& request)
{
    const Json& j = request.json;
    if (!j.is_object())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const auto user = userOf(j);
    if (!user)
        return FakeAnswer::error(404, "USER_NOT_FOUND");
    Json notification = Json::object();
    // Other keys of the body, such as user_id and phone, are not copied into the notification. A
    // given id replaces the entry that has it; without one, add assigns the next.
    for (const char* key : {"id", "title", "body", "notification_type", "read_at", "created_at", "cta"})
        if (j.contains(key))
            notification[key] = j[key];
    return FakeAnswer::json(201, push(*user, std::move(notification)));
}

FakeAnswer FakeNotifications::clearControl(const FakeRequest& request)
{
    const Json& j = request.json;
    if (!j.is_object())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    const auto user = userOf(j);
    if (!user)
        return FakeAnswer::error(404, "USER_NOT_FOUND");
    byUser_.remove(*user);
    return FakeAnswer::json(200, Json::object());
}

void addDemoNotifications(FakeNotifications& notifications, const Clock& clock)
{
    const QDateTime now = clock.now().toUTC();
    // Turns an age in minutes into a UTC time: 42 becomes now minus 2520 seconds.
    const auto stamp = [&now](qint64 minutesAgo) { return toStd(now.addSecs(-60 * minutesAgo).toString(Qt::ISODate)); };
    struct Row {
        const char* type;
        const char* title;
        const char* body;
        qint64 minutesAgo;
        bool read;
    };
    // Oldest first: each add goes to the top.
    const Row layla[] = {
        {"referral_received", "New referral from Dr. Omar Khalil", "A cardiology referral for Ahmed Ali is waiting.",
         60 * 24 * 9, true},
        {"appointment_booked", "Appointment booked", "Sara Mahmoud booked for Thursday at 10:30.", 60 * 24 * 2, true},
        {"appointment_cancelled", "Appointment cancelled", "Yousif Jabbar cancelled tomorrow's 09:00 visit.",
         60 * 26, false},
        {"patient_checked_in", "Patient checked in", "Zainab Kareem is waiting at the front desk.", 42, false},
        {"lab_results_ready", "Lab results ready", "The blood panel for Omar Haddad has come back.", 8, false},
    };
    const Row omar[] = {
        {"system_notice", "Clinic hours updated", "Friday hours at Khalil Heart Centre are now 16:00 to 21:00.",
         60 * 24 * 5, true},
        {"referral_accepted", "Referral accepted", "Dr. Layla Hassan accepted your referral for Huda Salman.",
         60 * 3, false},
    };
    // A read entry is marked read one minute after it was created: created 2880 minutes ago, read
    // 2879 minutes ago. The ids come from add.
    const auto fill = [&](qint64 user, const auto& rows) {
        for (const auto& r : rows) {
            Json n{{"title", r.title},
                   {"body", r.body},
                   {"notification_type", r.type},
                   {"cta", Json::array()},
                   {"created_at", stamp(r.minutesAgo)},
                   {"read_at", r.read ? Json(stamp(r.minutesAgo - 1)) : Json()}};
            notifications.add(user, std::move(n));
        }
    };
    fill(kDemoOneClinicUserId, layla);
    fill(kDemoThreeClinicsUserId, omar);
}

} // namespace orv::fake
