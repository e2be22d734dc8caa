#pragma once
#include "core/json/json_view.h"
#include "core/network/http_types.h"
#include "core/time/timer_source.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>

#include <chrono>
#include <memory>
#include <optional>

namespace orv::fake {

// The service's end of one WebSocket connection, scripted by tests: frames
// carry a "seq" one above the previous, unless a gap is made on purpose.
class FakeSocket : public QObject {
    Q_OBJECT
public:
    FakeSocket(std::unique_ptr<QWebSocket> socket, TimerSource& timers, QObject* parent = nullptr);
    ~FakeSocket() override;

    QString path() const { return path_; }
    const HttpHeaders& headers() const { return headers_; }
    std::optional<QString> bearerToken() const;
    bool isOpen() const;
    quint16 peerPort() const { return socket_->peerPort(); }
    qint64 nextSeq() const { return nextSeq_; }

    // Sends the frame, adding "seq" when it has none.
    void send(Json frame);
    void sendHeartbeat();
    // The next frame's "seq" jumps by `count`: the client sees a gap.
    void skip(qint64 count = 1) { nextSeq_ += count; }
    void sendText(const QString& text);
    // A heartbeat every `interval`; stopping them leaves the channel silent.
    void startHeartbeats(std::chrono::milliseconds interval);
    void stopHeartbeats();
    void close(int code, const QString& reason = {});
    // Ends the connection without a close frame.
    void drop();
    // Sends the first half of the frame's bytes, then ends the connection:
    // the client's end holds a frame it can never complete.
    void cutMidFrame(const QString& text);
    // The link goes half-open: nothing is sent from now on, and nothing the
    // client sends, its close frame included, is read or answered.
    void goHalfOpen();
    bool isHalfOpen() const { return halfOpen_; }
    // The TCP connection under the WebSocket, for the half-open mode.
    void setTransport(QTcpSocket* transport) { transport_ = transport; }

Q_SIGNALS:
    void closed();

private:
    void scheduleHeartbeat();

    std::unique_ptr<QWebSocket> socket_;
    ScopedTimer heartbeat_;
    std::chrono::milliseconds heartbeatInterval_{0};
    QString path_;
    HttpHeaders headers_;
    qint64 nextSeq_ = 1;
    QPointer<QTcpSocket> transport_;
    bool halfOpen_ = false;
};

} // namespace orv::fake
