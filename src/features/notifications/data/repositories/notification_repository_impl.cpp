/*
 * Serves notifications to the domain from two sources. The REST calls go through guardRequest and
 * have their models mapped to entities. The live side is a supervisor that opens the channel and
 * passes decoded frames to onEvent, which maps them and adds them to one stream controller. That
 * controller exists only between watchNotifications and stopWatching, and its presence is what
 * marks the repository as watching.
 */
#include "features/notifications/data/repositories/notification_repository_impl.h"

#include "features/notifications/data/mappers/notification_mapper.h"

#include "core/error/clinic_request_guard.h"
#include "core/util/api_endpoints.h"

namespace orv {

NotificationRepositoryImpl::NotificationRepositoryImpl(std::shared_ptr<NotificationRemoteDataSource> remote,
                                                       std::shared_ptr<NotificationWebSocketDataSource> socket,
                                                       std::shared_ptr<LiveChannelAuth> auth,
                                                       LiveChannelEnvironment env)
    : remote_(std::move(remote))
{
    const QString host = env.webSocketHost;
    LiveChannelSupervisor<NotificationSocketConnection>::Hooks hooks{
        .address = [host] { return std::optional<QUrl>(ApiEndpoints::notificationsSocket(ApiHosts{.webSocket = host})); },
        .onEvent = [this](const NotificationSocketEvent& frame) { onEvent(frame); },
    };
    channel_ = std::make_unique<LiveChannelSupervisor<NotificationSocketConnection>>(
        std::move(socket), std::move(auth), env, QStringLiteral("NotifWS"), std::move(hooks));
}

NotificationRepositoryImpl::~NotificationRepositoryImpl() = default;

QCoro::Task<Result<QList<AppNotification>>> NotificationRepositoryImpl::getNotifications()
{
    // The request lambda and the coroutine keep the source alive without going through this object
    // after the await.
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
        // Created before start(), since onEvent drops whatever arrives while there is no
        // controller. Later calls find it set and do not start the channel again.
        events_ = std::make_shared<StreamController<NotificationEvent>>();
        channel_->start();
    }
    return events_->stream();
}

void NotificationRepositoryImpl::stopWatching()
{
    // The channel stops before the controller is let go; the next watch then makes a fresh
    // controller and starts again.
    channel_->stop();
    events_.reset();
}

void NotificationRepositoryImpl::onEvent(const NotificationSocketEvent& frame)
{
    // The local reference keeps the controller alive if a listener calls stopWatching() while
    // add() is running.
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
        // The variant has two alternatives, so anything that is not a snapshot is a live
        // notification and std::get cannot throw here.
        events->add(NotificationReceived{NotificationModelMapper::toEntity(std::get<NotificationLiveEvent>(frame).notification)});
    }
}

} // namespace orv
