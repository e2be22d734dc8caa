#pragma once
#include "features/conversations/data/models/conversation_socket_event.h"

#include "core/live/ws_frame_gate.h"
#include "core/logging/logger.h"
#include "core/network/http_types.h"
#include "core/network/web_socket_channel.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <memory>

namespace orv {

class Clock;
class TimerSource;
class WsChannelFactory;

enum class ConversationSocketError {
    Channel,     // the channel reported an error; its end follows
    AuthExpired, // the service closed with 4001
    Forbidden,   // the service closed with 4003
};

// One connection to a clinic's conversation channel, with its own channel,
// frame gate and signals: decoded frames, errors and one end, each delivered
// on a later turn of the event loop in the order they happened. A frame that
// is not a JSON object, of an unknown type or with mistyped keys is logged
// and dropped; the connection stays.
class ConversationSocketConnection : public QObject {
    Q_OBJECT
public:
    ConversationSocketConnection(std::unique_ptr<WebSocketChannel> channel, const QUrl& address, TimerSource& timers,
                                 const Clock& clock);
    ~ConversationSocketConnection() override;

    // Closes the channel and completes once it has ended (a peer that never
    // answers gets it aborted after WebSocketChannel::kCloseGrace).
    QCoro::Task<> disconnect();
    bool hasEnded() const { return ended_; }
    const QUrl& address() const { return address_; }

Q_SIGNALS:
    void eventReceived(const orv::ConversationSocketEvent& event);
    void errorOccurred(orv::ConversationSocketError error);
    void ended();

private:
    void onFrame(const QString& text);
    void onChannelError(const QString& message);
    void onChannelClosed();
    template <typename F>
    void later(F f);

    std::unique_ptr<WebSocketChannel> channel_;
    QUrl address_;
    const Clock* clock_;
    Logger log_{QStringLiteral("ConvWS")};
    std::unique_ptr<WsFrameGate> gate_;
    bool ended_ = false;
    bool disconnectLogged_ = false;
};

// Opens connections to the conversation channel through the shared channel
// factory; the caller owns each connection.
class ConversationWebSocketDataSource {
public:
    ConversationWebSocketDataSource(std::shared_ptr<WsChannelFactory> factory, TimerSource& timers, const Clock& clock)
        : factory_(std::move(factory)), timers_(&timers), clock_(&clock)
    {
    }

    std::unique_ptr<ConversationSocketConnection> connect(const QUrl& address, const HttpHeaders& headers);

private:
    std::shared_ptr<WsChannelFactory> factory_;
    TimerSource* timers_;
    const Clock* clock_;
};

} // namespace orv
