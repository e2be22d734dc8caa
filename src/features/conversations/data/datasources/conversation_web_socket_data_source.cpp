#include "features/conversations/data/datasources/conversation_web_socket_data_source.h"

#include "core/logging/app_log.h"
#include "core/logging/log_redactor.h"
#include "core/network/ws_channel_factory.h"

#include <QCoroSignal>

namespace orv {

ConversationSocketConnection::ConversationSocketConnection(std::unique_ptr<WebSocketChannel> channel,
                                                           const QUrl& address, TimerSource& timers, const Clock& clock)
    : channel_(std::move(channel)), address_(address), clock_(&clock)
{
    // A tripped gate aborts: closing only our sending side never completes
    // on a half-open link, and the end is what brings the reconnect.
    gate_ = std::make_unique<WsFrameGate>([this] { channel_->abort(); }, log_, timers, WsFrameGate::kWindow);
    log_.info(QStringLiteral("connected ") + LogRedactor::stripUrlQuery(address.toString()));
    QObject::connect(channel_.get(), &WebSocketChannel::textFrameReceived, this, &ConversationSocketConnection::onFrame);
    QObject::connect(channel_.get(), &WebSocketChannel::errorOccurred, this, &ConversationSocketConnection::onChannelError);
    QObject::connect(channel_.get(), &WebSocketChannel::closed, this, &ConversationSocketConnection::onChannelClosed);
}

ConversationSocketConnection::~ConversationSocketConnection()
{
    if (gate_)
        gate_->dispose();
    channel_->disconnect(this);
    if (!ended_)
        channel_->abort();
}

template <typename F>
void ConversationSocketConnection::later(F f)
{
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

void ConversationSocketConnection::onFrame(const QString& text)
{
    if (ended_)
        return;
    if (AppLog::verbose())
        log_.info(QStringLiteral("← ") + LogRedactor::redactJsonString(text));
    const QByteArray bytes = text.toUtf8();
    // Parsed without exceptions: the parser's message quotes the frame.
    Json frame = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
    QString problem;
    if (frame.is_discarded())
        problem = QStringLiteral("frame is not JSON");
    else if (!frame.is_object())
        problem = QStringLiteral("frame is not a JSON object: ") + jsonTypeName(frame);
    if (problem.isEmpty()) {
        if (gate_ && !gate_->accept(frame))
            return;
        try {
            later([this, event = readConversationSocketEvent(JsonView(frame), *clock_)] { Q_EMIT eventReceived(event); });
            return;
        } catch (const ConversationEventFormatError& e) {
            problem = e.message();
        } catch (const JsonFormatError& e) {
            problem = e.message();
        }
    }
    Logger(QStringLiteral("Platform")).severe(QStringLiteral("uncaught"), QStringLiteral("ConvWS: ") + problem);
}

void ConversationSocketConnection::onChannelError(const QString& message)
{
    if (ended_)
        return;
    log_.warning(QStringLiteral("error: ") + LogRedactor::scrubErrorMessage(message));
    later([this] { Q_EMIT errorOccurred(ConversationSocketError::Channel); });
}

void ConversationSocketConnection::onChannelClosed()
{
    if (ended_)
        return;
    ended_ = true;
    if (gate_)
        gate_->dispose();
    const auto code = channel_->closeCode();
    log_.info(QStringLiteral("closed code=") + (code ? QString::number(*code) : QStringLiteral("null")));
    if (code == 4001)
        later([this] { Q_EMIT errorOccurred(ConversationSocketError::AuthExpired); });
    else if (code == 4003)
        later([this] { Q_EMIT errorOccurred(ConversationSocketError::Forbidden); });
    later([this] { Q_EMIT ended(); });
}

QCoro::Task<> ConversationSocketConnection::disconnect()
{
    if (!disconnectLogged_) {
        disconnectLogged_ = true;
        log_.info(QStringLiteral("disconnected"));
    }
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

std::unique_ptr<ConversationSocketConnection> ConversationWebSocketDataSource::connect(const QUrl& address,
                                                                                        const HttpHeaders& headers)
{
    return std::make_unique<ConversationSocketConnection>(factory_->open(address, headers), address, *timers_, *clock_);
}

} // namespace orv
