#pragma once
#include "fake_http.h"
#include "fake_socket.h"

#include "core/time/timer_source.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QTcpSocket;

namespace orv::fake {

// Overrides what a route answers, for the next `times` matching requests
// (every one when `times` is 0 or less). Without a status the route answers
// and the script only adds its delay or drop.
struct FakeScript {
    std::optional<int> status;
    Json body;
    std::chrono::milliseconds delay{0};
    bool drop = false;
    int times = 1;
};

struct LoggedRequest {
    QString method;
    QString path;
    QString query;
    HttpHeaders headers;
    Json json;
    QByteArray raw;
    QString encodedPath;
};

// The local test service: HTTP routes under "/api" and WebSocket upgrades on
// the same port, on 127.0.0.1 only, with in-memory state, a request log and
// scripted answers. A POST with an "Idempotency-Key" header that a route
// answered with success is answered the same again for that path and key,
// without the route acting twice.
class FakeService : public QObject {
    Q_OBJECT
public:
    explicit FakeService(TimerSource& timers = QtTimerSource::instance(), QObject* parent = nullptr);
    ~FakeService() override;

    // Port 0 picks a free one.
    bool listen(quint16 port = 0);
    // The service dies: it stops listening and every connection it holds,
    // HTTP and WebSocket, ends without a word. Its state stays, as a
    // service's database does; listen() on the same port restarts it.
    void kill();
    quint16 port() const { return port_; }
    QUrl baseUrl() const;
    QUrl socketUrl(const QString& path) const;

    // A route relative to "/api"; "{name}" segments land in FakeRequest::params.
    void route(const QString& method, const QString& pattern, FakeHandler handler);
    void script(const QString& method, const QString& pattern, FakeScript script);
    void clearScripts() { scripts_.clear(); }
    // A control under "/__fake/<name>" for scripts driving a running service;
    // "requests", "scripts" and "analytics" are the service's own.
    void control(const QString& method, const QString& name, FakeHandler handler);

    const QList<LoggedRequest>& requests() const { return log_; }
    // Requests to a path relative to "/api".
    int countOf(const QString& method, const QString& path) const;
    Json requestLog() const;
    void clearLog() { log_.clear(); }
    // The analytics host the client is given: the service's root, where
    // "/capture/" keeps every event ("/__fake/analytics" lists them).
    QUrl analyticsUrl() const;
    const Json& captured() const { return captured_; }

    // Decides, per new socket, a close code to refuse it with.
    void setSocketGate(std::function<std::optional<int>(const FakeSocket&)> gate) { socketGate_ = std::move(gate); }
    // The gate in place, so a fake can decide its own paths and hand the
    // others on.
    const std::function<std::optional<int>(const FakeSocket&)>& socketGate() const { return socketGate_; }
    // Heartbeats on every socket opened from now on; zero: none.
    void setSocketHeartbeat(std::chrono::milliseconds interval) { socketHeartbeat_ = interval; }
    const QList<FakeSocket*>& sockets() const { return sockets_; }
    FakeSocket* lastSocket() const { return sockets_.isEmpty() ? nullptr : sockets_.last(); }

Q_SIGNALS:
    void requestLogged();
    // A logged request's answer went out (after its scripted delay), or was dropped.
    void answerSent(const QString& path);
    void socketOpened(orv::fake::FakeSocket* socket);

private:
    class Server;
    friend class Server;

    struct Route {
        QString method;
        QString pattern;
        FakeHandler handler;
    };
    struct PendingScript {
        QString method;
        QString pattern;
        FakeScript script;
    };

    void handle(FakeRequest request, QTcpSocket* socket);
    FakeAnswer control(const FakeRequest& request);
    FakeAnswer capture(const FakeRequest& request);
    FakeAnswer dispatch(FakeRequest& request);
    std::optional<FakeScript> takeScript(const QString& method, const QString& path);
    void deliver(QTcpSocket* socket, const FakeAnswer& answer, const QString& path = {});
    void acceptSockets();

    TimerSource* timers_;
    std::unique_ptr<Server> server_;
    quint16 port_ = 0;
    std::vector<Route> routes_;
    std::vector<Route> controls_;
    std::vector<PendingScript> scripts_;
    QList<LoggedRequest> log_;
    Json captured_ = Json::array();
    // Answers of keyed POSTs, by path and key.
    QHash<QString, FakeAnswer> replays_;
    QList<FakeSocket*> sockets_;
    std::function<std::optional<int>(const FakeSocket&)> socketGate_;
    std::chrono::milliseconds socketHeartbeat_{0};
    // TCP connections of accepted upgrades, by the client's port, until
    // their WebSocket arrives.
    QHash<quint16, QPointer<QTcpSocket>> upgrades_;
};

} // namespace orv::fake
