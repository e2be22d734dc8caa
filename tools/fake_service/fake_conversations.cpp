/*
 * Plays the clinics' patient conversations over HTTP routes and live sockets, both fed from the
 * same in-memory threads, kept per clinic and conversation id. Requests pass refuse() and, where
 * they name a conversation, threadOf() before a thread is read. What addMessage() stores becomes
 * the thread's newest message, and the push functions send frames to the clinic's open sockets.
 * The set of withdrawn clinics governs both sides: routes answer 403 and the socket gate refuses
 * with 4003. The service and the clock are kept by address, so both must outlive this object's use
 * of them.
 */
#include "fake_conversations.h"

#include "demo_accounts.h"
#include "fake_session.h"

#include <QRegularExpression>

#include <algorithm>

namespace orv::fake {

namespace {
std::optional<qint64> number(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

int queryInt(const QString& query, const QString& key, int fallback)
{
    for (const auto& pair : query.split(u'&')) {
        if (pair.section(u'=', 0, 0) == key)
            return number(pair.section(u'=', 1)).value_or(fallback);
    }
    return fallback;
}

// conversation() sets "last_message" to null for a thread without messages, so the object test
// sends such a thread on to its own "created_at".
QString newestStamp(const Json& conversation)
{
    if (conversation.contains("last_message") && conversation["last_message"].is_object())
        return toQString(conversation["last_message"].value("created_at", std::string()));
    return toQString(conversation.value("created_at", std::string()));
}
} // namespace

FakeConversations::FakeConversations(FakeService& service, const FakeSession* session, const Clock& clock)
    : service_(&service), session_(session), clock_(&clock)
{
    service.route(QStringLiteral("GET"), QStringLiteral("/{clinicId}/conversations/"),
                  [this](const FakeRequest& r) { return list(r); });
    service.route(QStringLiteral("GET"), QStringLiteral("/{clinicId}/conversations/{conversationId}/messages/"),
                  [this](const FakeRequest& r) { return messages(r); });
    service.route(QStringLiteral("POST"), QStringLiteral("/{clinicId}/conversations/{conversationId}/messages/"),
                  [this](const FakeRequest& r) { return send(r); });
    // {"hold": bool}: held, new channels get no snapshot; let go, every open
    // channel gets its clinic's.
    service.control(QStringLiteral("POST"), QStringLiteral("conversation-snapshots"), [this](const FakeRequest& r) {
        if (!r.json.is_object() || !r.json.value("hold", Json()).is_boolean())
            return FakeAnswer::error(400, "VALIDATION_ERROR");
        holdSnapshots_ = r.json["hold"].get<bool>();
        // Channels that had a snapshot on connecting are sent another one here. Calling
        // holdSnapshots(false) directly only lowers the flag and sends nothing.
        if (!holdSnapshots_)
            for (const qint64 clinic : clinics_.keys())
                push(clinic, Json{{"type", "snapshot"}, {"entries", inbox(clinic)}});
        return FakeAnswer::json(200, Json::object());
    });

    // Decides only its own paths; every other socket goes to the gate before.
    auto previous = service.socketGate();
    // An earlier gate is asked first and its refusal stands for conversation paths too; its pass
    // is final only for other paths. If clinic 7 is withdrawn, a pass for "/ws/7/conversations/"
    // still leads on to 4003.
    service.setSocketGate([this, previous](const FakeSocket& socket) -> std::optional<int> {
        const auto clinic = clinicOfPath(socket.path());
        if (previous) {
            if (auto refusal = previous(socket); refusal || !clinic)
                return refusal;
        }
        if (clinic && withdrawn_.contains(*clinic))
            return 4003;
        return std::nullopt;
    });
    QObject::connect(&service, &FakeService::socketOpened, &service, [this](FakeSocket* socket) {
        const auto clinic = clinicOfPath(socket->path());
        if (clinic && socket->isOpen() && !holdSnapshots_)
            socket->send(Json{{"type", "snapshot"}, {"entries", inbox(*clinic)}});
    });
}

// "/ws/12/conversations/" gives 12. Another form of path, or digits too large for 64 bits, gives
// nothing, and callers take that as a socket that is not theirs.
std::optional<qint64> FakeConversations::clinicOfPath(const QString& path)
{
    static const QRegularExpression form(QStringLiteral("^/ws/(\\d+)/conversations/$"));
    const auto m = form.match(path);
    return m.hasMatch() ? number(m.captured(1)) : std::nullopt;
}

QString FakeConversations::nowStamp() const
{
    return clock_->now().toUTC().toString(Qt::ISODateWithMs);
}

// The id is read before the object is moved from. Adding an id again replaces the conversation
// object and keeps the messages of its thread.
void FakeConversations::addConversation(qint64 clinicId, Json conversation)
{
    const qint64 id = conversation.value("id", qint64(0));
    clinics_[clinicId][id].conversation = std::move(conversation);
}

// The order of calls is the order of the thread: the last message added counts as the newest,
// whatever its "created_at" says. A message that brings its own id leaves the counter where it
// was, and one for an unknown conversation starts a thread for it.
Json FakeConversations::addMessage(qint64 clinicId, Json message)
{
    if (!message.contains("id"))
        message["id"] = nextMessageId_++;
    const qint64 conversationId = message.value("conversation_id", qint64(0));
    clinics_[clinicId][conversationId].messages.append(message);
    return message;
}

// value() works on copies and adds no entries, so an unknown conversation comes back as an object
// that holds only a null "last_message".
Json FakeConversations::conversation(qint64 clinicId, qint64 conversationId) const
{
    const Thread thread = clinics_.value(clinicId).value(conversationId);
    Json out = thread.conversation;
    out["last_message"] = thread.messages.isEmpty() ? Json() : thread.messages.last();
    return out;
}

// Sorts by the stamps as text, which follows time as long as they share one ISO format and zone.
// The map yields ascending ids and the sort is stable, so threads with equal stamps stay in id
// order.
Json FakeConversations::inbox(qint64 clinicId) const
{
    std::vector<Json> rows;
    const auto threads = clinics_.value(clinicId);
    for (auto it = threads.cbegin(); it != threads.cend(); ++it)
        rows.push_back(conversation(clinicId, it.key()));
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Json& a, const Json& b) { return newestStamp(a) > newestStamp(b); });
    return Json(rows);
}

int FakeConversations::messageCount(qint64 clinicId, qint64 conversationId) const
{
    return int(clinics_.value(clinicId).value(conversationId).messages.size());
}

// The clinic is marked first, so that a client which connects again as soon as it is closed
// already meets the gate's refusal. The threads are kept, so restoreAccess() brings back the same
// inbox.
void FakeConversations::withdrawAccess(qint64 clinicId)
{
    withdrawn_.insert(clinicId);
    for (auto* socket : sockets(clinicId))
        socket->close(4003, QStringLiteral("clinic access withdrawn"));
}

QList<FakeSocket*> FakeConversations::sockets(qint64 clinicId) const
{
    QList<FakeSocket*> open;
    for (auto* socket : service_->sockets())
        if (socket->isOpen() && clinicOfPath(socket->path()) == clinicId)
            open.append(socket);
    return open;
}

int FakeConversations::openSocketCount() const
{
    int count = 0;
    for (auto* socket : service_->sockets())
        if (socket->isOpen() && clinicOfPath(socket->path()))
            ++count;
    return count;
}

void FakeConversations::push(qint64 clinicId, const Json& frame)
{
    for (auto* socket : sockets(clinicId))
        socket->send(frame);
}

void FakeConversations::pushConversationUpdated(qint64 clinicId, qint64 conversationId)
{
    push(clinicId, Json{{"type", "conversation_updated"}, {"conversation", conversation(clinicId, conversationId)}});
}

void FakeConversations::pushMessage(qint64 clinicId, Json message)
{
    push(clinicId, Json{{"type", "message"}, {"message", addMessage(clinicId, std::move(message))}});
}

// The stored status is changed before the frame goes out, so a client that reacts by fetching the
// messages reads the new one. The error text travels only in the frame, and an id that no message
// has still produces a frame.
void FakeConversations::pushMessageStatus(qint64 clinicId, qint64 conversationId, qint64 messageId,
                                          const QString& status, std::optional<QString> error)
{
    for (auto& message : clinics_[clinicId][conversationId].messages)
        if (message.value("id", qint64(0)) == messageId)
            message["status"] = toStd(status);
    push(clinicId, Json{{"type", "message_status"},
                        {"conversation_id", conversationId},
                        {"id", messageId},
                        {"status", toStd(status)},
                        {"error", error ? Json(toStd(*error)) : Json()}});
}

std::optional<FakeAnswer> FakeConversations::refuse(const FakeRequest& request) const
{
    if (session_) {
        if (auto user = session_->authenticate(request); !user)
            return user.error();
    }
    const auto clinic = number(request.params.value(QStringLiteral("clinicId")));
    if (!clinic)
        return FakeAnswer::error(404, "NOT_FOUND");
    if (withdrawn_.contains(*clinic))
        return FakeAnswer::error(403, "PERMISSION_DENIED");
    return std::nullopt;
}

FakeAnswer FakeConversations::list(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return *refused;
    const qint64 clinic = *number(request.params.value(QStringLiteral("clinicId")));
    const int page = std::max(1, queryInt(request.query, QStringLiteral("page"), 1));
    const int size = std::max(1, queryInt(request.query, QStringLiteral("page_size"), 20));
    const Json all = inbox(clinic);
    Json results = Json::array();
    // With page 2 and a size of 20 this starts at row 20 and stops after row 39. A page past the
    // end gives an empty list with the full "total".
    for (std::size_t i = std::size_t(page - 1) * size; i < all.size() && results.size() < std::size_t(size); ++i)
        results.push_back(all[i]);
    return FakeAnswer::json(200, Json{{"results", results}, {"total", all.size()}, {"page", page}, {"page_size", size}});
}

std::expected<std::pair<qint64, qint64>, FakeAnswer> FakeConversations::threadOf(const FakeRequest& request) const
{
    if (auto refused = refuse(request))
        return std::unexpected(*refused);
    const qint64 clinic = *number(request.params.value(QStringLiteral("clinicId")));
    const auto id = number(request.params.value(QStringLiteral("conversationId")));
    if (!id || !clinics_.value(clinic).contains(*id))
        return std::unexpected(FakeAnswer::error(404, "CONVERSATION_NOT_FOUND"));
    return std::pair{clinic, *id};
}

FakeAnswer FakeConversations::messages(const FakeRequest& request) const
{
    const auto thread = threadOf(request);
    if (!thread)
        return thread.error();
    const auto [clinic, id] = *thread;
    const QList<Json> all = clinics_.value(clinic).value(id).messages;
    const int page = std::max(1, queryInt(request.query, QStringLiteral("page"), 1));
    const int size = std::max(1, queryInt(request.query, QStringLiteral("page_size"), 50));
    // Page 1 holds the newest; each page is oldest first.
    const qsizetype end = all.size() - qsizetype(page - 1) * size;
    // For 120 messages and a size of 50, page 1 covers indexes 70 to 119. Page 3 has end 20, so
    // begin is held at 0 and the page has 20 messages. On page 4 end is -30 and the loop does not
    // run.
    const qsizetype begin = std::max<qsizetype>(0, end - size);
    Json results = Json::array();
    for (qsizetype i = begin; i < end; ++i)
        results.push_back(all[i]);
    return FakeAnswer::json(200, Json{{"results", results}, {"total", all.size()}, {"page", page}, {"page_size", size}});
}

FakeAnswer FakeConversations::send(const FakeRequest& request)
{
    const auto thread = threadOf(request);
    if (!thread)
        return thread.error();
    const auto [clinic, id] = *thread;
    const auto body = request.jsonText("body");
    if (!body || body->trimmed().isEmpty())
        return FakeAnswer::error(400, "VALIDATION_ERROR");
    if (clinics_[clinic][id].conversation.value("chat_state", std::string()) != "freeform")
        return FakeAnswer::error(400, "MESSAGING_WINDOW_CLOSED");
    Json message{{"conversation_id", id},   {"direction", "outbound"}, {"body", toStd(*body)},
                 {"channel", "whatsapp"},    {"message_type", "freeform"}, {"template_name", nullptr},
                 {"status", "sent"},         {"created_at", toStd(nowStamp())}};
    // refuse() has already checked the token but passes on only refusals, so the user is asked for
    // again to record the sender.
    if (session_) {
        if (auto user = session_->authenticate(request))
            message["sent_by_id"] = *user;
    }
    const Json stored = addMessage(clinic, std::move(message));
    // The frame and the answer carry the same stored message, id included, so a client that
    // receives both can tell they are one.
    push(clinic, Json{{"type", "message"}, {"message", stored}});
    return FakeAnswer::json(201, stored);
}

// Fills each demo clinic with three conversations whose ids come from the clinic's: a clinic 3
// would get 301 to 303, with patients 350 and 351 on the first two. The stamps are counted back
// from one reading of the clock, so they stay consistent with one another.
void addDemoConversations(FakeConversations& conversations, const Clock& clock)
{
    const QDateTime now = clock.now().toUTC();
    const auto stamp = [&now](qint64 minutesAgo) { return toStd(now.addSecs(-60 * minutesAgo).toString(Qt::ISODate)); };
    const char* names[] = {"Zainab Kareem", "Omar Haddad", "Layla Nasser"};
    const char* phones[] = {"+9647701112233", "+9647802223344", "+9647503334455"};
    for (const qint64 clinic : kDemoClinicIds) {
        const qint64 base = clinic * 100;
        // -1 stands for a conversation without an inbound message and becomes a null
        // "last_inbound_at". The minutes of the other two rows match their newest inbound message
        // added below, 35 and 1800 minutes ago.
        const struct {
            const char* state;
            qint64 inboundMinutesAgo;
        } rows[] = {{"freeform", 35}, {"template_only", 60 * 30}, {"one_way", -1}};
        for (int i = 0; i < 3; ++i) {
            Json c{{"id", base + i + 1},
                   {"patient_phone", phones[i]},
                   {"patient_id", i == 2 ? Json() : Json(base + 50 + i)},
                   {"patient_name", i == 2 ? Json() : Json(names[i])},
                   {"last_inbound_at", rows[i].inboundMinutesAgo < 0 ? Json() : Json(stamp(rows[i].inboundMinutesAgo))},
                   {"two_way_channel", i == 2 ? "none" : "clinic_number"},
                   {"chat_state", rows[i].state},
                   {"created_at", stamp(60 * 24 * 20)}};
            conversations.addConversation(clinic, std::move(c));
        }
        // The long thread: 120 messages, alternating sides, the newest inbound.
        for (int n = 120; n >= 1; --n) {
            // n counts down so that the oldest is added first: n = 120 is the outbound "Message
            // 1", 35 + 20 * 119 = 2415 minutes old, and n = 1 is the inbound "Message 120", 35
            // minutes old.
            const bool inbound = n % 2 == 1;
            conversations.addMessage(clinic, Json{{"conversation_id", base + 1},
                                                  {"direction", inbound ? "inbound" : "outbound"},
                                                  {"body", toStd(QStringLiteral("Message %1 of the thread").arg(121 - n))},
                                                  {"channel", "whatsapp"},
                                                  {"message_type", "freeform"},
                                                  {"status", inbound ? "delivered" : "read"},
                                                  {"created_at", stamp(35 + 20 * (n - 1))}});
        }
        conversations.addMessage(clinic, Json{{"conversation_id", base + 2},
                                              {"direction", "inbound"},
                                              {"body", "Is the clinic open on Friday?"},
                                              {"message_type", "freeform"},
                                              {"status", "delivered"},
                                              {"created_at", stamp(60 * 30)}});
        // With newest messages 35 minutes, 30 hours and 50 hours old, the inbox lists the three
        // conversations in the order of their ids.
        conversations.addMessage(clinic, Json{{"conversation_id", base + 3},
                                              {"direction", "outbound"},
                                              {"message_type", "template"},
                                              {"template_name", "appointment_reminder"},
                                              {"body", "Reminder: your appointment is tomorrow at 10:00."},
                                              {"status", "read"},
                                              {"created_at", stamp(60 * 50)}});
    }
}

} // namespace orv::fake
