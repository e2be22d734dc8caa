/*
 * Carries live queue events from a web socket to listeners through the application's event loop.
 * connect() opens a channel and wraps it in a Connection, which parses frames and pushes events,
 * errors and the end into a Controller. The Controller queues each delivery, and the listeners
 * registered by then receive it. Controller and queued deliveries own the shared Core, while
 * streams and subscriptions refer to it weakly. The data source holds at most one current
 * connection.
 */
#include "features/queue/data/datasources/queue_web_socket_data_source.h"

#include "core/live/live_socket_connection.h"
#include "core/logging/log_redactor.h"

#include <QCoreApplication>

#include <stdexcept>

namespace orv {

// Ids grow and are not reused, so an old subscription cannot remove a newer listener. The map's
// key order makes delivery follow the order of subscription.
struct QueueEventStream::Core {
    std::map<quint64, std::shared_ptr<Listener>> listeners;
    quint64 nextId = 0;
    bool closed = false;
};

// The stream gets a weak reference and the controller a strong one, so holding a stream does not
// keep the core alive.
std::pair<QueueEventStream, std::shared_ptr<QueueEventStream::Controller>> QueueEventStream::make()
{
    auto core = std::make_shared<Core>();
    QueueEventStream stream{std::weak_ptr<Core>(core)};
    return {stream, std::shared_ptr<Controller>(new Controller(core))};
}

// Returns an empty Subscription once the core is gone. As listeners are looked up at delivery, one
// added right after connect() also receives events already queued but not yet run.
Subscription QueueEventStream::listen(Listener listener) const
{
    auto core = core_.lock();
    if (!core)
        return {};
    const quint64 id = core->nextId++;
    core->listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    // The weak capture lets a subscription outlive the stream; cancelling then does nothing.
    return Subscription([weak = core_, id] {
        if (auto c = weak.lock())
            c->listeners.erase(id);
    });
}

// Delivery is queued, so no listener runs inside the caller's stack. Events queued before the
// close still arrive ahead of onDone, as Qt keeps the order of events posted to one receiver.
void QueueEventStream::Controller::post(std::function<void(Listener&)> deliver, bool last)
{
    if (core_->closed)
        return;
    // Set when posting, not when delivering, so a second close() in the same turn is ignored and
    // onDone is queued once.
    if (last)
        core_->closed = true;
    // The core lives until its last delivery has run.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [core = core_, deliver = std::move(deliver)] {
            // Works on a copy because a callback may subscribe or cancel and so change the map.
            // The shared pointers also keep a listener alive while it runs. If A cancels B, B is
            // still in the round but no longer in the map, and is skipped.
            std::vector<std::shared_ptr<Listener>> round;
            for (const auto& [id, l] : core->listeners)
                round.push_back(l);
            for (const auto& l : round) {
                // One cancelled earlier in this round is not called.
                bool live = false;
                for (const auto& [id, other] : core->listeners)
                    live = live || other == l;
                if (live)
                    deliver(*l);
            }
        },
        Qt::QueuedConnection);
}

void QueueEventStream::Controller::add(QueueSocketEvent event)
{
    post([event = std::move(event)](Listener& l) {
        if (l.onEvent)
            l.onEvent(event);
    }, false);
}

// An error does not close the stream; further events or errors may follow until close().
void QueueEventStream::Controller::addError(std::exception_ptr error)
{
    post([error](Listener& l) {
        if (l.onError)
            l.onError(error);
    }, false);
}

void QueueEventStream::Controller::close()
{
    post([](Listener& l) {
        if (l.onDone)
            l.onDone();
    }, true);
}

bool QueueEventStream::Controller::closed() const { return core_->closed; }

// One attempt of the channel; its events, errors and end go on its stream.
class QueueWebSocketDataSource::Connection final : public LiveSocketConnection {
public:
    Connection(std::unique_ptr<WebSocketChannel> channel, const QUrl& address, TimerSource& timers,
               std::shared_ptr<QueueEventStream::Controller> events)
        : LiveSocketConnection(std::move(channel), address, timers, QStringLiteral("WS")), events_(std::move(events))
    {
    }

    // The stream ends here; how the channel then closes is no longer reported.
    void end()
    {
        // Muted first, so that nothing the base class would report can come between this and the
        // end of the stream.
        mute();
        events_->close();
    }

protected:
    void deliver(const Json& frame) override
    {
        // Any failure to read drops the frame; the connection stays and the
        // sequence check forces a resync.
        try {
            events_->add(queueSocketEventFromJson(JsonView(frame)));
        } catch (const std::exception& e) {
            reportDroppedFrame(QString::fromUtf8(e.what()));
        }
    }

    // Turns the error kind into an exception type that listeners can tell apart by rethrowing. The
    // stream stays open here; its end comes through reportEnd() or end().
    void reportError(LiveSocketError error, const QString& message) override
    {
        switch (error) {
        case LiveSocketError::Channel:
            events_->addError(std::make_exception_ptr(std::runtime_error(toStd(message))));
            break;
        case LiveSocketError::AuthExpired:
            events_->addError(std::make_exception_ptr(QueueWebSocketAuthExpired()));
            break;
        case LiveSocketError::Forbidden:
            events_->addError(std::make_exception_ptr(QueueWebSocketClinicForbidden()));
            break;
        }
    }

    void reportEnd() override { events_->close(); }

    void reportDroppedFrame(const QString& problem) override
    {
        // The problem text may quote parts of the frame, so it is scrubbed before it reaches the
        // log.
        log().warning(QStringLiteral("dropped frame"), LogRedactor::scrubErrorMessage(problem));
    }

private:
    std::shared_ptr<QueueEventStream::Controller> events_;
};

// The factory is shared, but the timer source is kept by address and must outlive this object.
QueueWebSocketDataSource::QueueWebSocketDataSource(std::shared_ptr<WsChannelFactory> factory, TimerSource& timers)
    : factory_(std::move(factory)), timers_(&timers)
{
}

QueueWebSocketDataSource::~QueueWebSocketDataSource() = default;

QueueEventStream QueueWebSocketDataSource::connect(const QString& address, const HttpHeaders& headers)
{
    auto [stream, controller] = QueueEventStream::make();
    const QUrl url(address);
    // Opened before the current connection is touched: if this throws, that one stays in place and
    // keeps reporting.
    auto channel = factory_->open(url, headers);
    // The connection it replaces reports nothing more and goes on a later
    // turn, as its own signal may be running.
    if (current_)
        current_->mute();
    // The connection takes over the controller, which keeps the stream's core alive as long as the
    // connection needs it.
    auto next = std::make_unique<Connection>(std::move(channel), url, *timers_, std::move(controller));
    if (current_)
        current_.release()->deleteLater();
    current_ = std::move(next);
    return stream;
}

// May be called repeatedly; without a connection it just logs. Unlike a replacement in connect(),
// it ends the stream, so listeners get onDone.
void QueueWebSocketDataSource::disconnect()
{
    if (!current_) {
        log_.info(QStringLiteral("disconnected"));
        return;
    }
    // Logs its disconnect, closes the channel and goes once it has ended.
    current_->end();
    // Releasing empties current_, so a later connect() starts afresh while the old connection is
    // still closing.
    closeAndDelete(current_.release());
}

} // namespace orv
