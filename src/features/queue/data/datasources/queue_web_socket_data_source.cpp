#include "features/queue/data/datasources/queue_web_socket_data_source.h"

#include "core/live/live_socket_connection.h"
#include "core/logging/app_log.h"
#include "core/logging/log_redactor.h"

#include <QCoreApplication>

#include <deque>

namespace orv {

struct QueueEventStream::Core {
    std::map<quint64, std::shared_ptr<Listener>> listeners;
    quint64 nextId = 0;
    bool closed = false;
};

std::pair<QueueEventStream, std::shared_ptr<QueueEventStream::Controller>> QueueEventStream::make()
{
    auto core = std::make_shared<Core>();
    QueueEventStream stream{std::weak_ptr<Core>(core)};
    return {stream, std::shared_ptr<Controller>(new Controller(core))};
}

Subscription QueueEventStream::listen(Listener listener) const
{
    auto core = core_.lock();
    if (!core)
        return {};
    const quint64 id = core->nextId++;
    core->listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return Subscription([weak = core_, id] {
        if (auto c = weak.lock())
            c->listeners.erase(id);
    });
}

void QueueEventStream::Controller::post(std::function<void(Listener&)> deliver, bool last)
{
    if (core_->closed)
        return;
    if (last)
        core_->closed = true;
    // The core lives until its last delivery has run.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [core = core_, deliver = std::move(deliver)] {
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

struct QueueWebSocketDataSource::Connection {
    std::unique_ptr<WebSocketChannel> channel;
    std::shared_ptr<QueueEventStream::Controller> controller;
    std::unique_ptr<WsFrameGate> gate;

    ~Connection()
    {
        // Its own signal may be running: the channel goes on a later turn.
        if (channel) {
            QObject::disconnect(channel.get(), nullptr, nullptr, nullptr);
            channel.release()->deleteLater();
        }
    }
};

QueueWebSocketDataSource::QueueWebSocketDataSource(std::shared_ptr<WsChannelFactory> factory, TimerSource& timers)
    : factory_(std::move(factory)), timers_(&timers)
{
}

QueueWebSocketDataSource::~QueueWebSocketDataSource()
{
    if (current_ && current_->channel)
        current_->channel->abort();
}

QueueEventStream QueueWebSocketDataSource::connect(const QString& address, const HttpHeaders& headers)
{
    auto [stream, controller] = QueueEventStream::make();
    auto c = std::make_unique<Connection>();
    c->controller = std::move(controller);
    c->channel = factory_->open(QUrl(address), headers);
    if (current_ && current_->gate)
        current_->gate->dispose();
    Connection* raw = c.get();
    // A tripped gate ends the connection at once: a close that a half-open
    // link never answers would leave the store waiting for an end.
    c->gate = std::make_unique<WsFrameGate>([raw] { raw->channel->abort(); }, log_, *timers_, WsFrameGate::kWindow);
    log_.info(QStringLiteral("connected ") + LogRedactor::stripUrlQuery(address));

    WebSocketChannel* channel = c->channel.get();
    QObject::connect(channel, &WebSocketChannel::textFrameReceived, channel,
                     [this, raw](const QString& frame) { onFrame(*raw, frame); });
    QObject::connect(channel, &WebSocketChannel::errorOccurred, channel, [this, raw](const QString& message) {
        log_.warning(QStringLiteral("error: ") + LogRedactor::scrubErrorMessage(message));
        raw->controller->addError(std::make_exception_ptr(std::runtime_error(toStd(message))));
    });
    QObject::connect(channel, &WebSocketChannel::closed, channel, [this, raw] { onClosed(*raw); });
    current_ = std::move(c);
    return stream;
}

void QueueWebSocketDataSource::onFrame(Connection& c, const QString& frame)
{
    if (AppLog::verbose())
        log_.info(QStringLiteral("← ") + LogRedactor::redactJsonString(frame));
    // A frame that cannot be read is dropped here; the connection stays and
    // the sequence check forces a resync.
    try {
        auto decoded = decodeLiveFrame(frame);
        if (!decoded)
            throw std::runtime_error(toStd(decoded.error()));
        const Json& json = *decoded;
        if (!c.gate || !c.gate->accept(json))
            return;
        c.controller->add(queueSocketEventFromJson(JsonView(json)));
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("dropped frame"), LogRedactor::scrubErrorMessage(QString::fromUtf8(e.what())));
    }
}

void QueueWebSocketDataSource::onClosed(Connection& c)
{
    if (c.gate)
        c.gate->dispose();
    const auto code = c.channel->closeCode();
    log_.info(QStringLiteral("closed code=") + (code ? QString::number(*code) : QStringLiteral("null")));
    if (code == 4001)
        c.controller->addError(std::make_exception_ptr(QueueWebSocketAuthExpired()));
    else if (code == 4003)
        c.controller->addError(std::make_exception_ptr(QueueWebSocketClinicForbidden()));
    c.controller->close();
}

void QueueWebSocketDataSource::disconnect()
{
    log_.info(QStringLiteral("disconnected"));
    if (!current_)
        return;
    current_->gate.reset();
    // The stream ends here; how the channel then closes is no longer reported.
    current_->controller->close();
    if (current_->channel) {
        WebSocketChannel* channel = current_->channel.release();
        QObject::disconnect(channel, nullptr, nullptr, nullptr);
        QObject::connect(channel, &WebSocketChannel::closed, channel, &QObject::deleteLater);
        channel->close();
    }
    current_.reset();
}

} // namespace orv
