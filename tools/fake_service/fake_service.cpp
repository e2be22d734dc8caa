/*
 * Runs an HTTP and WebSocket server on the local host whose answers come from registered handlers.
 * The nested Server turns each plain request into a FakeRequest for handle(), which sends control
 * paths to control() and logs the rest before dispatch() chooses between a replay, a script, the
 * analytics capture and a route. deliver() then writes the answer, at once or from a timer.
 * Upgrades take another path: their TCP socket is parked in upgrades_ until acceptSockets() pairs
 * it with its WebSocket.
 */
#include "fake_service.h"

#include "core/error/idempotency_keys.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace orv::fake {

namespace {
const QString kApiBase = QStringLiteral("/api");
const QString kControlBase = QStringLiteral("/__fake/");
// The product-analytics capture path, at the root: the client's analytics
// host is the service's address.
const QString kAnalyticsCapture = QStringLiteral("/capture/");

// Routes, scripts and controls compare this text exactly, so they have to be registered in the
// same capitals.
QString methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    default: return QStringLiteral("OTHER");
    }
}

// Names are lowered so a reader of the log can look them up in one spelling. If a header occurs
// twice, the later value overwrites the earlier one.
Json headersJson(const HttpHeaders& headers)
{
    Json out = Json::object();
    for (const auto& [name, value] : headers.entries())
        out[toStd(name.toLower())] = toStd(value);
    return out;
}
} // namespace

// Hands every request to the service with its socket, so answers can be
// delayed or the connection dropped.
class FakeService::Server final : public QAbstractHttpServer {
public:
    explicit Server(FakeService& owner) : owner_(owner) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        // Upgrades come here first; accepting one hands the socket to the
        // WebSocket server, which answers the handshake itself.
        if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
            // Declining an upgrade outside "/ws/" leads to missingHandler(), so it gets a plain
            // 404 and never enters the log.
            if (!request.url().path().startsWith(QLatin1String("/ws/")))
                return false;
            owner_.upgrades_.insert(socket->peerPort(), socket);
            return true;
        }
        FakeRequest r;
        r.method = methodName(request.method());
        // Both forms are needed. The decoded path serves the log, the control names and countOf();
        // the encoded one serves route matching, where "%2F" inside a value must stay distinct
        // from a real slash.
        r.path = request.url().path(QUrl::FullyDecoded);
        r.encodedPath = request.url().path(QUrl::FullyEncoded);
        r.query = request.url().query(QUrl::FullyEncoded);
        for (const auto& [name, value] : request.headers())
            r.headers.add(QString::fromLatin1(name), QString::fromUtf8(value));
        r.rawBody = request.body();
        if (!r.rawBody.isEmpty()) {
            // Parsing with exceptions off gives a discarded value for a body that is no JSON.
            // r.json is then left as it was, and the bytes remain in rawBody for handlers and the
            // log.
            Json parsed = Json::parse(r.rawBody.cbegin(), r.rawBody.cend(), nullptr, false);
            if (!parsed.is_discarded())
                r.json = std::move(parsed);
        }
        owner_.handle(std::move(r), socket);
        return true;
    }

    void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override
    {
        socket->write(encodeAnswer(FakeAnswer::json(404, Json{{"detail", "Not found."}})));
    }

private:
    FakeService& owner_;
};

FakeService::FakeService(TimerSource& timers, QObject* parent)
    : QObject(parent), timers_(&timers), server_(std::make_unique<Server>(*this))
{
    connect(server_.get(), &QAbstractHttpServer::newWebSocketConnection, this, &FakeService::acceptSockets);
}

// Sockets stay in sockets_ until here, closed ones included, and are deleted before the server
// member goes. Code that gets a socket from sockets() or lastSocket() must therefore not delete
// it.
FakeService::~FakeService()
{
    qDeleteAll(sockets_);
}

// port_ is 0 after a failure and otherwise the port really bound, also when 0 was asked for. The
// URL builders read it, so call them after this has returned true.
bool FakeService::listen(quint16 port)
{
    port_ = server_->listen(QHostAddress::LocalHost, port);
    return port_ != 0;
}

// Listeners close first, so a client that reconnects at once is not let in while the old
// connections are being ended. Routes, scripts, the log and kept replays are untouched.
void FakeService::kill()
{
    for (QTcpServer* listener : server_->servers())
        listener->close();
    for (FakeSocket* socket : std::as_const(sockets_))
        socket->drop();
    for (QTcpSocket* connection : server_->findChildren<QTcpSocket*>())
        connection->abort();
    // QTcpServer by default makes an accepted socket its own child, so the listeners are searched
    // as well as the server.
    for (QTcpServer* listener : server_->servers()) {
        for (QTcpSocket* connection : listener->findChildren<QTcpSocket*>())
            connection->abort();
    }
    // A client port can come up again after a restart, and an entry left here could then be paired
    // with the wrong WebSocket.
    upgrades_.clear();
}

QUrl FakeService::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(port_));
}

QUrl FakeService::analyticsUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port_)); }

QUrl FakeService::socketUrl(const QString& path) const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port_) + path);
}

// Routes are tried in the order they were added and the first match of pattern and method wins.
// With "/x/{id}/" added before "/x/new/" for the same method, the second is never reached.
void FakeService::route(const QString& method, const QString& pattern, FakeHandler handler)
{
    routes_.push_back(Route{method, pattern, std::move(handler)});
}

// The name is compared whole, without placeholders. Registered controls are tried before the
// built-in ones, so one called "requests" would take the place of the log for its method.
void FakeService::control(const QString& method, const QString& name, FakeHandler handler)
{
    controls_.push_back(Route{method, name, std::move(handler)});
}

// The pattern is relative to "/api", except for the capture path, which is matched as "/capture/".
// Of several scripts that match, the oldest is used first.
void FakeService::script(const QString& method, const QString& pattern, FakeScript script)
{
    scripts_.push_back(PendingScript{method, pattern, std::move(script)});
}

// The path is compared literally with the decoded one in the log, so placeholders do not work
// here: "/account/" counts requests to "/api/account/", whatever their query.
int FakeService::countOf(const QString& method, const QString& path) const
{
    return int(std::count_if(log_.cbegin(), log_.cend(), [&](const LoggedRequest& r) {
        return r.method == method && r.path == kApiBase + path;
    }));
}

Json FakeService::requestLog() const
{
    Json out = Json::array();
    for (const auto& r : log_) {
        Json entry{{"method", toStd(r.method)}, {"path", toStd(r.path)}, {"query", toStd(r.query)},
                   {"headers", headersJson(r.headers)}};
        // A file's bytes are no text: read as UTF-8 with replacements, so the
        // log of an upload still makes a JSON answer.
        entry["body"] = !r.json.is_null() ? r.json : Json(toStd(QString::fromUtf8(r.raw)));
        out.push_back(std::move(entry));
    }
    return out;
}

// Uses up one turn of the first matching script. With times = 2 the first call leaves 1 and the
// second reaches 0 and erases it; with 0 or less the count is not touched and the script stays.
std::optional<FakeScript> FakeService::takeScript(const QString& method, const QString& path)
{
    for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
        if (it->method != method || !matchPattern(it->pattern, path, nullptr))
            continue;
        // Copied before the erase below, which invalidates the iterator.
        FakeScript script = it->script;
        if (it->script.times > 0 && --it->script.times == 0)
            scripts_.erase(it);
        return script;
    }
    return std::nullopt;
}

void FakeService::handle(FakeRequest request, QTcpSocket* socket)
{
    if (request.path.startsWith(kControlBase)) {
        // No path is passed, so control requests emit no answerSent, just as they are not logged.
        deliver(socket, control(request));
        return;
    }
    // Logged before anything is decided. A slot connected directly to requestLogged runs before
    // dispatch(), so a script it adds still applies to this request.
    log_.append(LoggedRequest{request.method, request.path, request.query, request.headers, request.json,
                              request.rawBody, request.encodedPath});
    Q_EMIT requestLogged();

    FakeAnswer answer = dispatch(request);
    deliver(socket, answer, request.path);
}

// Takes the request by reference because matching a route fills in its params for the handler.
FakeAnswer FakeService::dispatch(FakeRequest& request)
{
    const bool analytics = request.path == kAnalyticsCapture;
    if (!analytics && !request.path.startsWith(kApiBase + QLatin1Char('/')))
        return FakeAnswer::json(404, Json{{"detail", "Not found."}});
    // Drops the prefix: "/api/account/" becomes "/account/", the form in which routes and scripts
    // are written.
    const QString path = analytics ? request.path : request.encodedPath.mid(kApiBase.size());

    // A POST repeated under its key is answered with what the first one got,
    // without acting again.
    QString replayKey;
    if (request.method == QLatin1String("POST")) {
        // The encoded path holds no raw line break, so the separator keeps path and key from
        // running together.
        if (const auto key = request.headers.value(idempotencyKeyHeader()); key && !key->isEmpty())
            replayKey = path + u'\n' + *key;
    }
    if (!replayKey.isEmpty()) {
        // Comes before takeScript(), so a replay neither uses up a script nor gets its delay or
        // drop.
        if (const auto it = replays_.constFind(replayKey); it != replays_.constEnd())
            return *it;
    }

    // Taken even if no route turns out to match, so a script alone can answer a path nobody
    // registered.
    const auto script = takeScript(request.method, path);
    FakeAnswer answer;
    if (script && script->status) {
        // The route does not run and nothing is kept for replay. With a one-time 503 script, the
        // first POST under a key gets 503, the second acts and is kept, and the third is replayed.
        answer = FakeAnswer::json(*script->status, script->body);
    } else if (analytics) {
        answer = capture(request);
    } else {
        bool pathKnown = false;
        bool answered = false;
        for (const auto& route : routes_) {
            if (!matchPattern(route.pattern, path, &request.params))
                continue;
            // Remembered across the loop to tell a known path with the wrong method (405) from an
            // unknown path (404).
            pathKnown = true;
            if (route.method != request.method)
                continue;
            answer = route.handler(request);
            answered = true;
            break;
        }
        // Only what the service did is kept: a refusal may be asked again.
        if (answered && !replayKey.isEmpty() && answer.status >= 200 && answer.status < 300 && !answer.drop) {
            FakeAnswer kept = answer;
            kept.delay = std::chrono::milliseconds(0);
            replays_.insert(replayKey, kept);
        }
        if (!answered)
            answer = pathKnown ? FakeAnswer::json(405, Json{{"detail", "Method not allowed."}})
                               : FakeAnswer::json(404, Json{{"detail", "Not found."}});
    }
    // Applied after the answer was kept for replay. A POST whose answer is dropped by a script has
    // still acted, and its repeat under the same key gets the kept answer.
    if (script) {
        answer.delay += script->delay;
        answer.drop = answer.drop || script->drop;
    }
    return answer;
}

FakeAnswer FakeService::capture(const FakeRequest& request)
{
    if (request.method != QLatin1String("POST"))
        return FakeAnswer::json(405, Json{{"detail", "Method not allowed."}});
    // is_object() has to come first because value() throws on other JSON types. A missing event
    // reads as null and is refused like one of the wrong type.
    if (!request.json.is_object() || !request.json.value("event", Json()).is_string())
        return FakeAnswer::json(400, Json{{"detail", "event is required"}});
    captured_.push_back(request.json);
    return FakeAnswer::json(200, Json{{"status", 1}});
}

FakeAnswer FakeService::control(const FakeRequest& request)
{
    const QString what = request.path.mid(kControlBase.size());
    for (const auto& c : controls_) {
        if (c.method == request.method && c.pattern == what)
            return c.handler(request);
    }
    if (what == QLatin1String("requests") && request.method == QLatin1String("GET"))
        return FakeAnswer::json(200, requestLog());
    if (what == QLatin1String("analytics") && request.method == QLatin1String("GET"))
        return FakeAnswer::json(200, captured_);
    // Empties the log alone; captured events and kept replays remain.
    if (what == QLatin1String("requests") && request.method == QLatin1String("DELETE")) {
        clearLog();
        return FakeAnswer::json(200, Json::object());
    }
    if (what == QLatin1String("scripts") && request.method == QLatin1String("POST")) {
        // {"method", "path", "status", "body", "delay_ms", "drop", "times"}
        const auto& j = request.json;
        if (!j.is_object() || !j.value("method", Json()).is_string() || !j.value("path", Json()).is_string())
            return FakeAnswer::error(400, "VALIDATION_ERROR");
        FakeScript s;
        // A status, delay_ms or times that is no integer is passed over and keeps its default:
        // "times": "3" still means one request.
        if (j.contains("status") && j["status"].is_number_integer())
            s.status = j["status"].get<int>();
        s.body = j.value("body", Json());
        if (j.contains("delay_ms") && j["delay_ms"].is_number_integer())
            s.delay = std::chrono::milliseconds(j["delay_ms"].get<qint64>());
        s.drop = j.value("drop", false);
        if (j.contains("times") && j["times"].is_number_integer())
            s.times = j["times"].get<int>();
        script(toQString(j["method"].get<std::string>()), toQString(j["path"].get<std::string>()), s);
        return FakeAnswer::json(200, Json::object());
    }
    if (what == QLatin1String("scripts") && request.method == QLatin1String("DELETE")) {
        clearScripts();
        return FakeAnswer::json(200, Json::object());
    }
    return FakeAnswer::json(404, Json{{"detail", "Not found."}});
}

// Without a delay the answer is written before this returns; otherwise the timer source holds
// send. The lambda owns copies of the answer and path because the caller's are gone by then.
void FakeService::deliver(QTcpSocket* socket, const FakeAnswer& answer, const QString& path)
{
    // Guarded pointers, since the client may hang up or the service be destroyed during a delay.
    // If the socket is gone, answerSent is not emitted either.
    QPointer<QTcpSocket> target = socket;
    QPointer<FakeService> self = this;
    auto send = [self, target, answer, path] {
        if (!target)
            return;
        if (answer.drop)
            target->abort();
        else
            target->write(encodeAnswer(answer));
        if (self && !path.isEmpty())
            Q_EMIT self->answerSent(path);
    };
    if (answer.delay.count() > 0)
        timers_->start(answer.delay, send);
    else
        send();
}

void FakeService::acceptSockets()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (server_->hasPendingWebSocketConnections()) {
        auto socket = new FakeSocket(server_->nextPendingWebSocketConnection(), *timers_);
        socket->setTransport(upgrades_.take(socket->peerPort()));
        sockets_.append(socket);
        // Upgrades appear in the log under the method "WS", before the gate decides, so refused
        // ones are recorded too.
        log_.append(LoggedRequest{QStringLiteral("WS"), socket->path(), QString(), socket->headers(), Json(), {}});
        Q_EMIT requestLogged();
        // The gate is asked once per socket; with none set, each one is accepted.
        const auto refusal = socketGate_ ? socketGate_(*socket) : std::nullopt;
        if (refusal)
            socket->close(*refusal);
        else if (socketHeartbeat_.count() > 0)
            socket->startHeartbeats(socketHeartbeat_);
        // Emitted for refused sockets as well, which also stay in sockets_ but get no heartbeats.
        Q_EMIT socketOpened(socket);
    }
}

} // namespace orv::fake
