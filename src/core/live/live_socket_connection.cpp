/*
 * Turns one WebSocket channel's frames, errors and close into reports that run on a later turn of
 * the event loop. A text frame is decoded, checked by the gate and handed to the virtual
 * deliver(), and a refused or tripped frame goes no further. ended_ and muted_ decide what is
 * still reported: the first is set once the channel has closed, the second by mute().
 * closeAndDelete() awaits disconnect() before it frees the connection.
 */
#include "core/live/live_socket_connection.h"

#include "core/json/json_text.h"

#include "core/logging/app_log.h"
#include "core/logging/log_redactor.h"

#include <QCoroSignal>
#include <QPointer>

#include <expected>
#include <stdexcept>

namespace orv {

// The parser's own message is not kept: it quotes the frame.
std::expected<Json, QString> decodeLiveFrame(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    Json frame = parseJsonText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (frame.is_discarded())
        return std::unexpected(QStringLiteral("frame is not JSON"));
    // Valid JSON such as a bare array stops here, because the gate and deliver() look up keys in
    // an object.
    if (!frame.is_object())
        return std::unexpected(QStringLiteral("frame is not a JSON object: ") + jsonTypeName(frame));
    return frame;
}

LiveSocketConnection::LiveSocketConnection(std::unique_ptr<WebSocketChannel> channel, const QUrl& address,
                                           TimerSource& timers, const QString& loggerName)
    : channel_(std::move(channel)), address_(address), log_(loggerName)
{
    // A tripped gate aborts: closing only our sending side never completes
    // on a half-open link, and the end is what brings the reconnect.
    gate_ = std::make_unique<WsFrameGate>([this] { channel_->abort(); }, log_, timers, WsFrameGate::kWindow);
    log_.info(QStringLiteral("connected ") + LogRedactor::stripUrlQuery(address.toString()));
    QObject::connect(channel_.get(), &WebSocketChannel::textFrameReceived, this, &LiveSocketConnection::onFrame);
    QObject::connect(channel_.get(), &WebSocketChannel::errorOccurred, this, &LiveSocketConnection::onChannelError);
    QObject::connect(channel_.get(), &WebSocketChannel::closed, this, &LiveSocketConnection::onChannelClosed);
}

LiveSocketConnection::~LiveSocketConnection()
{
    if (gate_)
        gate_->dispose();
    // The slots are cut before the abort, so nothing the abort emits reaches an object that is
    // half destroyed.
    channel_->disconnect(this);
    if (!ended_)
        channel_->abort();
}

// To the uncaught-error log under the channel's name; the connection stays.
void LiveSocketConnection::reportDroppedFrame(const QString& problem)
{
    Logger(QStringLiteral("Platform")).severe(QStringLiteral("uncaught"), log_.name() + QStringLiteral(": ") + problem);
}

void LiveSocketConnection::reportError(LiveSocketError error, const QString&)
{
    // Queued with this object as context, so a report still waiting when the object is destroyed
    // is never run.
    later([this, error] { Q_EMIT errorOccurred(error); });
}

void LiveSocketConnection::reportEnd()
{
    later([this] { Q_EMIT ended(); });
}

void LiveSocketConnection::mute()
{
    // ended_ is left alone: the close is still recorded later, and disconnect() can still wait for
    // it.
    muted_ = true;
    if (gate_)
        gate_->dispose();
}

void LiveSocketConnection::onFrame(const QString& text)
{
    if (ended_ || muted_)
        return;
    if (AppLog::verbose())
        log_.info(QStringLiteral("← ") + LogRedactor::redactJsonString(text));
    auto frame = decodeLiveFrame(text);
    if (!frame) {
        reportDroppedFrame(frame.error());
        return;
    }
    // The gate counts the frame before deliver() reads it, so an event the feature cannot read
    // still uses up its sequence number and the next frame is no gap.
    if (gate_ && !gate_->accept(*frame))
        return;
    try {
        deliver(*frame);
    } catch (const std::runtime_error& e) {
        reportDroppedFrame(QString::fromUtf8(e.what()));
    }
}

void LiveSocketConnection::onChannelError(const QString& message)
{
    if (ended_ || muted_)
        return;
    log_.warning(QStringLiteral("error: ") + LogRedactor::scrubErrorMessage(message));
    // ended_ stays false here, as the end is reported by the close that follows.
    reportError(LiveSocketError::Channel, message);
}

void LiveSocketConnection::onChannelClosed()
{
    if (ended_)
        return;
    // Set before the muted check, so a muted connection also counts as ended: disconnect() then
    // returns at once and the destructor does not abort.
    ended_ = true;
    if (gate_)
        gate_->dispose();
    if (muted_)
        return;
    const auto code = channel_->closeCode();
    log_.info(QStringLiteral("closed code=") + (code ? QString::number(*code) : QStringLiteral("null")));
    // The error is queued ahead of the end: a 4001 close gives AuthExpired, then ended(). A close
    // without a code matches neither case and reports the end alone.
    if (code == 4001)
        reportError(LiveSocketError::AuthExpired, {});
    else if (code == 4003)
        reportError(LiveSocketError::Forbidden, {});
    reportEnd();
}

QCoro::Task<> LiveSocketConnection::disconnect()
{
    if (!disconnectLogged_) {
        disconnectLogged_ = true;
        log_.info(QStringLiteral("disconnected"));
    }
    // Stops the watchdog, which could otherwise abort the channel in the middle of the closing
    // handshake.
    if (gate_)
        gate_->dispose();
    if (ended_)
        co_return;
    channel_->close(1000);
    // A socket already gone ends inside close() itself.
    if (ended_)
        co_return;
    // The channel's own end, not our queued one: it always comes, bounded
    // by the close grace.
    co_await qCoro(channel_.get(), &WebSocketChannel::closed);
}

QCoro::Task<> closeAndDelete(LiveSocketConnection* connection)
{
    if (!connection)
        co_return;
    // The connection may be destroyed by someone else during the wait; the guard is then null and
    // nothing is freed twice.
    QPointer<LiveSocketConnection> guard = connection;
    co_await connection->disconnect();
    if (guard)
        guard->deleteLater();
}

} // namespace orv
