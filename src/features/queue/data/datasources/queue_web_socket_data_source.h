#pragma once
#include "features/queue/data/models/queue_socket_event.h"

#include "core/async/subscription.h"
#include "core/live/ws_frame_gate.h"
#include "core/logging/logger.h"
#include "core/network/ws_channel_factory.h"

#include <QPointer>

#include <exception>
#include <functional>
#include <map>
#include <memory>

namespace orv {

// The events of one queue connection: events, errors and the end arrive on
// later turns of the event loop, in the order they happened; nothing comes
// after the end.
class QueueEventStream {
public:
    struct Listener {
        std::function<void(const QueueSocketEvent&)> onEvent;
        std::function<void(std::exception_ptr)> onError;
        std::function<void()> onDone;
    };

    QueueEventStream() = default;
    [[nodiscard]] Subscription listen(Listener listener) const;

    // The producing side.
    class Controller;
    static std::pair<QueueEventStream, std::shared_ptr<Controller>> make();

private:
    struct Core;
    explicit QueueEventStream(std::weak_ptr<Core> core) : core_(std::move(core)) {}
    std::weak_ptr<Core> core_;
};

class QueueEventStream::Controller {
public:
    void add(QueueSocketEvent event);
    void addError(std::exception_ptr error);
    // Ends the stream; idempotent.
    void close();
    bool closed() const;

private:
    friend class QueueEventStream;
    explicit Controller(std::shared_ptr<Core> core) : core_(std::move(core)) {}
    void post(std::function<void(Listener&)> deliver, bool last);
    std::shared_ptr<Core> core_;
};

// The clinic's queue channel: one connection at a time (a LiveSocketConnection
// that reports on the connection's event stream), each frame checked by that
// connection's gate and read as an event. It never reconnects; the live store
// decides what an error or the end means.
class QueueWebSocketDataSource {
public:
    QueueWebSocketDataSource(std::shared_ptr<WsChannelFactory> factory, TimerSource& timers);
    virtual ~QueueWebSocketDataSource();
    QueueWebSocketDataSource(const QueueWebSocketDataSource&) = delete;
    QueueWebSocketDataSource& operator=(const QueueWebSocketDataSource&) = delete;

    virtual QueueEventStream connect(const QString& address, const HttpHeaders& headers);
    // Closes the current connection and ends its stream; does not wait.
    virtual void disconnect();

private:
    class Connection;

    std::shared_ptr<WsChannelFactory> factory_;
    TimerSource* timers_;
    Logger log_{QStringLiteral("WS")};
    std::unique_ptr<Connection> current_;
};

} // namespace orv
