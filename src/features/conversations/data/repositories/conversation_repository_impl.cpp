#include "features/conversations/data/repositories/conversation_repository_impl.h"

#include "features/conversations/data/mappers/conversation_mappers.h"

#include "core/auth/live_channel_auth.h"
#include "core/error/clinic_request_guard.h"
#include "core/services/clinic_preferences_service.h"
#include "core/util/api_endpoints.h"

#include <QPointer>

namespace orv {

namespace {

template <typename T>
Paginated<T> toPage(qint64 total, qint64 page, qint64 pageSize, QList<T> items)
{
    return Paginated<T>{.total = total, .page = page, .pageSize = pageSize, .items = std::move(items)};
}

} // namespace

ConversationRepositoryImpl::ConversationRepositoryImpl(std::shared_ptr<ConversationRemoteDataSource> remote,
                                                       std::shared_ptr<ConversationWebSocketDataSource> socket,
                                                       std::shared_ptr<LiveChannelAuth> auth,
                                                       std::shared_ptr<ClinicPreferencesService> preferences,
                                                       LiveChannelEnvironment env)
    : remote_(std::move(remote)), socket_(std::move(socket)), auth_(std::move(auth)),
      preferences_(std::move(preferences)), env_(std::move(env))
{
    reconnect_ = std::make_unique<SocketReconnectController>(
        [this] { return connectChannel(); }, [this] { return dropConnection(); },
        SocketReconnectController::Environment{env_.timers, env_.random, env_.connectivity, env_.resumed});
}

ConversationRepositoryImpl::~ConversationRepositoryImpl()
{
    reconnect_->stop();
    ++generation_;
    connection_.close();
}

Stream<ConversationRealtimeEvent> ConversationRepositoryImpl::watchConversations()
{
    if (!realtime_)
        realtime_ = std::make_shared<StreamController<ConversationRealtimeEvent>>();
    auto stream = realtime_->stream();
    if (watchers_++ == 0) {
        reconnect_->start();
    } else if (clinicInUse_ && clinicInUse_ != preferences_->getClinicId()) {
        // A new shell for another clinic watched before the old one let go.
        reconnect_->requestReconnect();
    }
    return stream;
}

void ConversationRepositoryImpl::stopWatchingConversations()
{
    if (watchers_ == 0)
        return;
    if (--watchers_ == 0)
        teardown();
}

void ConversationRepositoryImpl::reconnectConversations()
{
    if (watchers_ > 0)
        reconnect_->requestReconnect();
}

void ConversationRepositoryImpl::teardown()
{
    reconnect_->stop();
    ++generation_;
    clinicInUse_.reset();
    connection_.close();
    realtime_.reset();
}

QCoro::Task<> ConversationRepositoryImpl::connectChannel()
{
    const quint64 generation = ++generation_;
    QPointer<ConversationRepositoryImpl> self = this;
    const std::optional<qint64> clinic = preferences_->getClinicId();
    clinicInUse_ = clinic;
    auto auth = auth_;
    const StoredToken token = co_await auth->tokenForAttempt();
    if (!self || !isCurrent(generation))
        co_return;
    if (!clinic || !token.isPresent()) {
        reconnect_->scheduleReconnect();
        co_return;
    }
    try {
        const QUrl address(ApiEndpoints::conversationsSocket(*clinic, ApiHosts{.webSocket = env_.webSocketHost}));
        const HttpHeaders headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + token.token()}};
        connection_.close();
        connection_.adopt(socket_->connect(address, headers));
    } catch (const std::exception& e) {
        log_.warning(QStringLiteral("connect failed: ") + QString::fromUtf8(e.what()));
        reconnect_->scheduleReconnect();
    }
}

QCoro::Task<> ConversationRepositoryImpl::dropConnection()
{
    ++generation_;
    co_await connection_.close();
}

void ConversationRepositoryImpl::onEvent(const ConversationSocketEvent& frame)
{
    reconnect_->onHealthyFrame();
    auto realtime = realtime_;
    if (!realtime)
        return;
    std::visit(
        [&realtime](const auto& f) {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, ConversationSnapshotFrame>) {
                ConversationsSnapshot snapshot;
                snapshot.conversations.reserve(f.entries.size());
                for (const auto& entry : f.entries)
                    snapshot.conversations.append(ConversationModelMapper::toEntity(entry));
                realtime->add(std::move(snapshot));
            } else if constexpr (std::is_same_v<F, ConversationUpdatedFrame>) {
                realtime->add(ConversationUpserted{ConversationModelMapper::toEntity(f.conversation)});
            } else if constexpr (std::is_same_v<F, ConversationMessageFrame>) {
                realtime->add(ConversationMessageArrived{ConversationMessageModelMapper::toEntity(f.message)});
            } else {
                realtime->add(ConversationMessageStatusUpdated{.conversationId = f.conversationId,
                                                               .messageId = f.id,
                                                               .status = messageStatusFromApi(f.status),
                                                               .error = f.error});
            }
        },
        frame);
}

void ConversationRepositoryImpl::onError(LiveSocketError error)
{
    // The end that follows an error is not ours to handle any more.
    connection_.close();
    switch (error) {
    case LiveSocketError::Forbidden:
        reconnect_->markTerminal();
        if (auto realtime = realtime_)
            realtime->addError(std::make_exception_ptr(ConversationWebSocketForbidden()));
        break;
    case LiveSocketError::AuthExpired:
        renewThenReconnect();
        break;
    case LiveSocketError::Channel:
        reconnect_->scheduleReconnect();
        break;
    }
}

QCoro::Task<> ConversationRepositoryImpl::renewThenReconnect()
{
    // Without a clinic the next connect waits for one and asks nothing; the
    // refused token is renewed when a channel refuses it again.
    if (!preferences_->getClinicId()) {
        reconnect_->scheduleReconnect();
        co_return;
    }
    const quint64 generation = generation_;
    QPointer<ConversationRepositoryImpl> self = this;
    auto auth = auth_;
    const bool renewed = co_await auth->renewRefused();
    (void)renewed;
    if (!self || !isCurrent(generation))
        co_return;
    reconnect_->scheduleReconnect();
}

void ConversationRepositoryImpl::onDone()
{
    connection_.free();
    reconnect_->scheduleReconnect();
}

QCoro::Task<Result<Paginated<ConversationMessage>>> ConversationRepositoryImpl::getMessages(qint64 conversationId,
                                                                                              int page)
{
    const std::optional<qint64> clinic = preferences_->getClinicId();
    if (!clinic)
        co_return fail(Failure::cacheNoClinicSelected());
    auto remote = remote_;
    auto request = [remote, conversationId, page](qint64 c) { return remote->listMessages(c, conversationId, page); };
    auto answer = co_await guardClinicRequest<PageModel<ConversationMessageModel>>(clinic, std::move(request));
    if (!answer)
        co_return fail(answer.error());
    QList<ConversationMessage> items;
    items.reserve(answer->results.size());
    for (const auto& model : answer->results)
        items.append(ConversationMessageModelMapper::toEntity(model));
    co_return toPage(answer->total, answer->page, answer->pageSize, std::move(items));
}

QCoro::Task<Result<ConversationMessage>> ConversationRepositoryImpl::sendFreeform(QString text, qint64 conversationId)
{
    const std::optional<qint64> clinic = preferences_->getClinicId();
    if (!clinic)
        co_return fail(Failure::cacheNoClinicSelected());
    auto remote = remote_;
    auto request = [remote, conversationId, text](qint64 c) { return remote->sendFreeform(c, conversationId, text); };
    auto answer = co_await guardClinicRequest<ConversationMessageModel>(clinic, std::move(request));
    if (!answer)
        co_return fail(answer.error());
    co_return ConversationMessageModelMapper::toEntity(*answer);
}

} // namespace orv
