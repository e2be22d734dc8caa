/*
 * Plays the server end of a WebSocket connection. JSON frames go through send, which numbers them,
 * and then sendText, which discards them when the socket is not connected or is half-open;
 * heartbeats take the same path and so use up sequence numbers. close, drop, cutMidFrame and
 * goHalfOpen stop the heartbeat before they end or cripple the link. The last two need the TCP
 * connection given to setTransport for their full effect.
 */
#include "fake_socket.h"

#include <QNetworkRequest>

namespace orv::fake {

FakeSocket::FakeSocket(std::unique_ptr<QWebSocket> socket, TimerSource& timers, QObject* parent)
    : QObject(parent), socket_(std::move(socket)), heartbeat_(timers)
{
    path_ = socket_->requestUrl().path();
    const QNetworkRequest request = socket_->request();
    for (const auto& name : request.rawHeaderList())
        headers_.add(QString::fromLatin1(name), QString::fromUtf8(request.rawHeader(name)));
    connect(socket_.get(), &QWebSocket::disconnected, this, [this] {
        heartbeat_.stop();
        Q_EMIT closed();
    });
}

FakeSocket::~FakeSocket()
{
    heartbeat_.stop();
    // Members die in reverse order, so socket_ outlives heartbeat_; a late disconnected signal
    // would run the lambda on a destroyed timer.
    if (socket_)
        socket_->disconnect(this);
}

std::optional<QString> FakeSocket::bearerToken() const
{
    const QString value = headers_.value(u"authorization").value_or(QString());
    if (!value.startsWith(QLatin1String("Bearer ")))
        return std::nullopt;
    return value.mid(7);
}

bool FakeSocket::isOpen() const
{
    return socket_->state() == QAbstractSocket::ConnectedState;
}

void FakeSocket::send(Json frame)
{
    // A frame with its own integer "seq" resets the counter: after 10, the next gets 11. The
    // counter moves even when sendText discards the frame.
    if (frame.is_object() && !frame.contains("seq"))
        frame["seq"] = nextSeq_++;
    else if (frame.is_object() && frame["seq"].is_number_integer())
        nextSeq_ = frame["seq"].get<qint64>() + 1;
    sendText(toQString(frame.dump()));
}

void FakeSocket::sendHeartbeat()
{
    send(Json{{"type", "heartbeat"}});
}

void FakeSocket::sendText(const QString& text)
{
    if (isOpen() && !halfOpen_)
        socket_->sendTextMessage(text);
}

void FakeSocket::startHeartbeats(std::chrono::milliseconds interval)
{
    heartbeatInterval_ = interval;
    scheduleHeartbeat();
}

void FakeSocket::stopHeartbeats()
{
    heartbeatInterval_ = std::chrono::milliseconds(0);
    heartbeat_.stop();
}

void FakeSocket::scheduleHeartbeat()
{
    // The zero set by stopHeartbeats ends the chain, since each tick arms the next one through
    // this check.
    if (heartbeatInterval_.count() <= 0)
        return;
    heartbeat_.start(heartbeatInterval_, [this] {
        sendHeartbeat();
        scheduleHeartbeat();
    });
}

void FakeSocket::close(int code, const QString& reason)
{
    stopHeartbeats();
    socket_->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

void FakeSocket::drop()
{
    stopHeartbeats();
    socket_->abort();
}

} // namespace orv::fake

namespace orv::fake {

void FakeSocket::cutMidFrame(const QString& text)
{
    stopHeartbeats();
    if (!transport_ || !isOpen()) {
        drop();
        return;
    }
    // A final text frame from the server: unmasked, its length in 7, 16 or 64 bits.
    const QByteArray payload = text.toUtf8();
    QByteArray frame(1, char(0x81));
    const quint64 size = quint64(payload.size());
    // A size of 300 (0x012C) is written as 126, 0x01, 0x2C, high byte first.
    if (size < 126) {
        frame.append(char(size));
    } else if (size <= 0xFFFF) {
        frame.append(char(126));
        for (int shift = 8; shift >= 0; shift -= 8)
            frame.append(char((size >> shift) & 0xFF));
    } else {
        frame.append(char(127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((size >> shift) & 0xFF));
    }
    // The header promises the whole payload, but only half follows: 150 bytes of 300.
    frame.append(payload.left(payload.size() / 2));
    transport_->write(frame);
    // abort discards unsent data, so the partial frame must leave the buffer first.
    transport_->flush();
    socket_->abort();
}

void FakeSocket::goHalfOpen()
{
    stopHeartbeats();
    halfOpen_ = true;
    // With every readyRead listener removed, arriving bytes stay unread while the TCP connection
    // remains open.
    if (transport_)
        QObject::disconnect(transport_, &QIODevice::readyRead, nullptr, nullptr);
}

} // namespace orv::fake
