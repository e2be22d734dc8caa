#include "features/notifications/data/repositories/notification_repository_impl.h"

#include "features/notifications/data/mappers/notification_mapper.h"

#include "core/auth/live_channel_auth.h"
#include "core/error/clinic_request_guard.h"
#include "core/util/api_endpoints.h"

#include <QPointer>

#include <exception>

namespace orv {

NotificationRepositoryImpl::NotificationRepositoryImpl(std::shared_ptr<NotificationRemoteDataSource> remote,
                                                       std::shared_ptr<NotificationWebSocketDataSource> socket,
                                                       std::shared_ptr<LiveChannelAuth> auth,
                                                       LiveChannelEnvironment env)
    : remote_(std::move(remote)), socket_(std::move(socket)), auth_(std::move(auth)), env_(std::move(env))
{
    reconnect_ = std::make_unique<SocketReconnectController>(
        [this] { return connectChannel(); }, [this] { return dropConnection(); },
        SocketReconnectController::Environment{env_.timers, env_.random, env_.connectivity, env_.resumed});
}

NotificationRepositoryImpl::~NotificationRepositoryImpl()
{
    reconnect_->stop();
    ++generation_;
    connection_.close();
}

QCoro::Task<Result<QList<AppNotification>>> NotificationRepositoryImpl::getNotifications()
{
    auto remote = remote_;
    auto request = [remote] { return remote->list(); };
    auto answer = co_await guardRequest<QList<NotificationModel>>(std::move(request));
    if (!answer)
        co_return fail(answer.error());
    QList<AppNotification> out;
    out.reserve(answer->size());
    for (const auto& model : *answer)
        out.append(NotificationModelMapper::toEntity(model));
    co_return out;
}

QCoro::Task<Result<AppNotification>> NotificationRepositoryImpl::markRead(qint64 id)
{
    auto remote = remote_;
    auto request = [remote, id] { return remote->markRead(id); };
    auto answer = co_await guardRequest<NotificationModel>(std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return NotificationModelMapper::toEntity(*answer);
}

Stream<NotificationEvent> NotificationRepositoryImpl::watchNotifications()
{
    if (!events_) {
        events_ = std::make_shared<StreamController<NotificationEvent>>();
        reconnect_->start();
    }
    return events_->stream();
}

void NotificationRepositoryImpl::stopWatching()
{
    reconnect_->stop();
    ++generation_;
    connection_.close();
    events_.reset();
}

QCoro::Task<> NotificationRepositoryImpl::connectChannel()
{
    const quint64 generation = ++generation_;
    QPointer<NotificationRepositoryImpl> self = this;
    auto auth = auth_;
    const StoredToken token = co_await auth->tokenForAttempt();
    if (!self || !isCurrent(generation))
        co_return;
    if (!token.isPresent()) {
        reconnect_->scheduleReconnect();
        co_return;
    }
    try {
        const QUrl address(ApiEndpoints::notificationsSocket(ApiHosts{.webSocket = env_.webSocketHost}));
        const HttpHeaders headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token.token()}};
        connection_.close();
        connection_.adopt(socket_->connect(address, headers));
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("connect failed: ") + QString::fromUtf8(e.what()));
        reconnect_->scheduleReconnect();
    }
}

QCoro::Task<> NotificationRepositoryImpl::dropConnection()
{
    ++generation_;
    co_await connection_.close();
}

void NotificationRepositoryImpl::onEvent(const NotificationSocketEvent& frame)
{
    reconnect_->onHealthyFrame();
    auto events = events_;
    if (!events)
        return;
    if (const auto* snapshot = std::get_if<NotificationSnapshotEvent>(&frame)) {
        NotificationSnapshot out;
        out.notifications.reserve(snapshot->entries.size());
        for (const auto& entry : snapshot->entries)
            out.notifications.append(NotificationModelMapper::toEntity(entry));
        events->add(std::move(out));
    } else {
        events->add(NotificationReceived{NotificationModelMapper::toEntity(std::get<NotificationLiveEvent>(frame).notification)});
    }
}

void NotificationRepositoryImpl::onError(LiveSocketError error)
{
    // The end that follows an error is not ours to handle any more.
    connection_.close();
    if (error == LiveSocketError::AuthExpired)
        renewThenReconnect();
    else
        reconnect_->scheduleReconnect();
}

QCoro::Task<> NotificationRepositoryImpl::renewThenReconnect()
{
    const quint64 generation = generation_;
    QPointer<NotificationRepositoryImpl> self = this;
    auto auth = auth_;
    const bool renewed = co_await auth->renewRefused();
    (void)renewed;
    if (!self || !isCurrent(generation))
        co_return;
    reconnect_->scheduleReconnect();
}

void NotificationRepositoryImpl::onDone()
{
    connection_.free();
    reconnect_->scheduleReconnect();
}

} // namespace orv
