/*
 * Takes one client WebSocket through handshake, open state and end. open() waits on a promise that
 * the first outcome settles: connected, error, disconnect, deadline, close(), abort() or
 * destruction. wasOpen_ divides the phases: before it is set a failure is open()'s result,
 * afterwards errors and the end go out as signals. start() runs the same open() and turns its
 * failure into those signals.
 */
#include "core/network/web_socket_channel.h"

#include "core/network/url_policy.h"

#include <QCoroFuture>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>

namespace orv {

WebSocketChannel::WebSocketChannel(TimerSource& timers, QObject* parent)
    : QObject(parent), openDeadline_(timers), closeDeadline_(timers)
{
    connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString& frame) {
        Q_EMIT textFrameReceived(frame);
    });
    connect(&socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
        // During the handshake the same error becomes open()'s result instead.
        if (wasOpen_)
            Q_EMIT errorOccurred(socket_.errorString());
    });
    // Frames and the end may come before open() resumes its caller; from
    // here on they are reported through the signals.
    connect(&socket_, &QWebSocket::connected, this, [this] { wasOpen_ = true; });
    connect(&socket_, &QWebSocket::disconnected, this, &WebSocketChannel::onDisconnected);
    // Comes only with a close frame, never when the connection just drops.
    connect(&socket_, &QWebSocket::aboutToClose, this, [this] {
        // Once this side has ended the channel the code stays unset, as closeCode() reports only
        // the peer's close.
        if (wasOpen_ && !closedByUs_ && !closeCode_) {
            closeCode_ = int(socket_.closeCode());
            closeReason_ = socket_.closeReason();
        }
    });
}

WebSocketChannel::~WebSocketChannel()
{
    // Lets an open() still waiting run to its end; its QPointer then tells it the channel is gone.
    if (auto settle = std::exchange(settleOpen_, {}))
        settle(QStringLiteral("channel destroyed"));
    // The socket outlives this body and the timers declared after it; without this its last
    // signals could still run onDisconnected().
    socket_.disconnect(this);
}

bool WebSocketChannel::isOpen() const
{
    return socket_.state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<std::expected<void, QString>> WebSocketChannel::open(QUrl url, HttpHeaders headers,
                                                                 std::chrono::milliseconds timeout)
{
    // Both refusals come before any state changes, so a rejected call leaves a running channel as
    // it was.
    if (auto problem = insecureAddressProblem(url))
        co_return std::unexpected(*problem);
    if (settleOpen_ || isOpen())
        co_return std::unexpected(QStringLiteral("channel already in use"));

    url_ = url;
    wasOpen_ = false;
    closedByUs_ = false;
    closeCode_.reset();
    closeReason_.clear();

    // Shared because std::function needs a copyable callable and QPromise can only be moved.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto future = promise->future();
    settleOpen_ = [promise](std::optional<QString> error) {
        promise->addResult(std::move(error));
        promise->finish();
    };
    auto settle = [this](std::optional<QString> error) {
        // Emptying settleOpen_ makes the first outcome final: a disconnect after an error finds
        // nothing left to settle.
        if (auto fn = std::exchange(settleOpen_, {}))
            fn(std::move(error));
    };

    // Context object of the handshake's connections: they vanish with this frame, so later errors
    // no longer reach settle.
    QObject handshake;
    connect(&socket_, &QWebSocket::connected, &handshake, [settle] { settle(std::nullopt); });
    connect(&socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &handshake,
            [this, settle](QAbstractSocket::SocketError) { settle(socket_.errorString()); });
    connect(&socket_, &QWebSocket::disconnected, &handshake,
            [settle] { settle(QStringLiteral("closed during the handshake")); });
    openDeadline_.start(timeout, [this, settle] {
        // Settled before the abort, so a disconnect it causes cannot put its own message in first.
        settle(QStringLiteral("handshake timed out"));
        socket_.abort();
    });

    QNetworkRequest request(url);
    for (const auto& [name, value] : headers.entries())
        request.setRawHeader(name.toLatin1(), value.toUtf8());
    // Started only once the connections and the deadline are in place, so no early outcome is
    // missed.
    socket_.open(request);

    QPointer<WebSocketChannel> self = this;
    const std::optional<QString> error = co_await future;
    // The channel may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self)
        co_return std::unexpected(QStringLiteral("channel destroyed"));
    openDeadline_.stop();
    if (error) {
        socket_.abort();
        co_return std::unexpected(*error);
    }
    co_return {};
}

void WebSocketChannel::start(QUrl url, HttpHeaders headers)
{
    openInBackground(std::move(url), std::move(headers));
}

QCoro::Task<> WebSocketChannel::openInBackground(QUrl url, HttpHeaders headers)
{
    QPointer<WebSocketChannel> self = this;
    const auto opened = co_await open(std::move(url), std::move(headers));
    if (!self || opened)
        co_return;
    // Queued: a refused address fails before the caller has even connected.
    QMetaObject::invokeMethod(this, [this, error = opened.error()] {
        Q_EMIT errorOccurred(error);
        Q_EMIT closed();
    }, Qt::QueuedConnection);
}

void WebSocketChannel::close(int code, const QString& reason)
{
    if (auto settle = std::exchange(settleOpen_, {}))
        settle(QStringLiteral("closed during the handshake"));
    closedByUs_ = true;
    // A repeated close() keeps the first deadline: called at 0 and again at 2000 ms, the abort
    // still comes at 3000 ms.
    if (wasOpen_ && !closeDeadline_.active())
        closeDeadline_.start(kCloseGrace, [this] { abort(); });
    socket_.close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

void WebSocketChannel::abort()
{
    if (auto settle = std::exchange(settleOpen_, {}))
        settle(QStringLiteral("aborted during the handshake"));
    closeDeadline_.stop();
    closedByUs_ = true;
    // Cleared before the socket aborts: if that reports a disconnect, onDisconnected() returns
    // early and closed() is emitted once.
    const bool wasOpen = std::exchange(wasOpen_, false);
    socket_.abort();
    // Queued: abort() is often called from inside a frame's handling, whose
    // owner must not be torn down under it.
    if (wasOpen)
        QMetaObject::invokeMethod(this, [this] { Q_EMIT closed(); }, Qt::QueuedConnection);
}

void WebSocketChannel::onDisconnected()
{
    closeDeadline_.stop();
    // A failed handshake or an abort() ends here without a second report.
    if (!wasOpen_)
        return;
    wasOpen_ = false;
    // Comes last, so nothing of the channel is used after a handler has run.
    Q_EMIT closed();
}

} // namespace orv
