#pragma once
#include "core/json/json_view.h"
#include "core/live/ws_frame_gate.h"
#include "core/logging/logger.h"
#include "core/network/web_socket_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <expected>
#include <memory>

namespace orv {

class TimerSource;

enum class LiveSocketError {
    Channel,     // the channel reported an error; its end follows
    AuthExpired, // the service closed with 4001
    Forbidden,   // the service closed with 4003
};

// One connection of a live channel, with its own channel (from
// WsChannelFactory), frame gate and queued signals: the feature's events,
// errors and one end, each delivered on a later turn of the event loop in
// the order they happened. A frame that is not a JSON object, or that the
// feature cannot read, is logged and dropped; the connection stays. A
// feature with its own event stream reports errors, the end and dropped
// frames its way by overriding the report functions.
class LiveSocketConnection : public QObject {
    Q_OBJECT
public:
    LiveSocketConnection(std::unique_ptr<WebSocketChannel> channel, const QUrl& address, TimerSource& timers,
                         const QString& loggerName);
    ~LiveSocketConnection() override;

    // Closes the channel and completes once it has ended (a peer that never
    // answers gets it aborted after WebSocketChannel::kCloseGrace).
    QCoro::Task<> disconnect();
    bool hasEnded() const { return ended_; }
    const QUrl& address() const { return address_; }
    // From now on nothing the channel does is logged or reported; a
    // disconnect still closes it.
    void mute();

Q_SIGNALS:
    void errorOccurred(orv::LiveSocketError error);
    void ended();

protected:
    // Reads a frame the gate accepted and queues the feature's event with
    // later(); throwing a std::runtime_error drops the frame.
    virtual void deliver(const Json& frame) = 0;

    // By default the queued errorOccurred() and ended(), and a dropped frame
    // goes to the uncaught-error log. The message is the channel's own, for
    // a Channel error only.
    virtual void reportError(LiveSocketError error, const QString& message);
    virtual void reportEnd();
    virtual void reportDroppedFrame(const QString& problem);

    template <typename F>
    void later(F f)
    {
        QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
    }
    const Logger& log() const { return log_; }

private:
    void onFrame(const QString& text);
    void onChannelError(const QString& message);
    void onChannelClosed();

    std::unique_ptr<WebSocketChannel> channel_;
    QUrl address_;
    Logger log_;
    std::unique_ptr<WsFrameGate> gate_;
    bool ended_ = false;
    bool muted_ = false;
    bool disconnectLogged_ = false;
};

// A text frame as the JSON object it must be, or why it is not one.
std::expected<Json, QString> decodeLiveFrame(const QString& text);

// Closes a connection nobody listens to any more, then frees it.
QCoro::Task<> closeAndDelete(LiveSocketConnection* connection);

} // namespace orv
