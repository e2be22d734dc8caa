/*
 * Serves conversations from two sides: live events from one supervised channel, and message pages
 * and sends over REST. Socket frames enter through the channel's event hook, are mapped to domain
 * events and go out through one shared stream controller. A count of watchers decides how long the
 * channel runs and the controller is held: the first watch starts them and the last stop tears
 * them down, so each watch needs one matching stop. The REST calls need no watcher, only a
 * selected clinic.
 */
#include "features/conversations/data/repositories/conversation_repository_impl.h"

#include "features/conversations/data/mappers/conversation_mappers.h"

#include "core/error/clinic_request_guard.h"
#include "core/services/clinic_preferences_service.h"
#include "core/util/api_endpoints.h"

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
    : remote_(std::move(remote)), preferences_(std::move(preferences))
{
    const QString host = env.webSocketHost;
    // The hooks capture this. That holds because the repository owns the channel and declares it
    // last, so the channel is destroyed before the members the hooks read.
    LiveChannelSupervisor<ConversationSocketConnection>::Hooks hooks{
        .address =
            [this, host]() -> std::optional<QUrl> {
                // The selection is read anew whenever an address is asked for and recorded even
                // when empty, so watchConversations can tell whether the channel belongs to
                // another clinic.
                const std::optional<qint64> clinic = preferences_->getClinicId();
                clinicInUse_ = clinic;
                if (!clinic)
                    return std::nullopt;
                return QUrl(ApiEndpoints::conversationsSocket(*clinic, ApiHosts{.webSocket = host}));
            },
        .onEvent = [this](const ConversationSocketEvent& frame) { onEvent(frame); },
        .onForbidden =
            [this] {
                // The local copy keeps the controller alive if a listener reacts by stopping the
                // watch, which resets realtime_.
                if (auto realtime = realtime_)
                    realtime->addError(std::make_exception_ptr(ConversationWebSocketForbidden()));
            },
        // Without a clinic the next connect waits for one and asks nothing;
        // the refused token is renewed when a channel refuses it again.
        .mayRenew = [this] { return preferences_->getClinicId().has_value(); },
    };
    channel_ = std::make_unique<LiveChannelSupervisor<ConversationSocketConnection>>(
        std::move(socket), std::move(auth), env, QStringLiteral("ConvWS"), std::move(hooks));
}

ConversationRepositoryImpl::~ConversationRepositoryImpl() = default;

Stream<ConversationRealtimeEvent> ConversationRepositoryImpl::watchConversations()
{
    // The controller is made once per watching session, and later watchers share it.
    if (!realtime_)
        realtime_ = std::make_shared<StreamController<ConversationRealtimeEvent>>();
    auto stream = realtime_->stream();
    // With clinic 5 in use and 8 now selected, a second watcher takes the count from 1 to 2 and
    // asks for a reconnect; with 5 still selected it only joins. An empty clinicInUse_ asks for
    // nothing, as there is no old clinic to leave.
    if (watchers_++ == 0) {
        channel_->start();
    } else if (clinicInUse_ && clinicInUse_ != preferences_->getClinicId()) {
        // A new shell for another clinic watched before the old one let go.
        channel_->requestReconnect();
    }
    return stream;
}

void ConversationRepositoryImpl::stopWatchingConversations()
{
    // An extra stop is ignored. Were the count to reach -1, the next watch would not see 0 and
    // would never start the channel.
    if (watchers_ == 0)
        return;
    if (--watchers_ == 0)
        teardown();
}

void ConversationRepositoryImpl::reconnectConversations()
{
    // Without watchers the request is dropped; the next first watch starts the channel anyway.
    if (watchers_ > 0)
        channel_->requestReconnect();
}

void ConversationRepositoryImpl::teardown()
{
    // The channel is stopped while the controller still exists, and the controller goes last. The
    // next watch makes a new one, so streams from this session receive nothing from a later one.
    channel_->stop();
    clinicInUse_.reset();
    realtime_.reset();
}

void ConversationRepositoryImpl::onEvent(const ConversationSocketEvent& frame)
{
    // A frame that arrives after teardown finds no controller and is dropped. The copy also keeps
    // the controller alive should a listener stop the watch during add.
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
                // This last branch takes whatever alternative is left, which is the status frame;
                // a new frame type needs its own branch ahead of it.
                realtime->add(ConversationMessageStatusUpdated{.conversationId = f.conversationId,
                                                               .messageId = f.id,
                                                               .status = messageStatusFromApi(f.status),
                                                               .error = f.error});
            }
        },
        frame);
}

QCoro::Task<Result<Paginated<ConversationMessage>>> ConversationRepositoryImpl::getMessages(qint64 conversationId,
                                                                                              int page)
{
    const std::optional<qint64> clinic = preferences_->getClinicId();
    if (!clinic)
        co_return fail(Failure::cacheNoClinicSelected());
    // The request captures the source rather than this, and nothing after the await reads a
    // member, so the call does not depend on the repository still existing by then.
    auto remote = remote_;
    auto request = [remote, conversationId, page](qint64 c) { return remote->listMessages(c, conversationId, page); };
    auto answer = co_await guardClinicRequest<PageModel<ConversationMessageModel>>(clinic, std::move(request));
    if (!answer)
        co_return fail(answer.error());
    QList<ConversationMessage> items;
    items.reserve(answer->results.size());
    for (const auto& model : answer->results)
        items.append(ConversationMessageModelMapper::toEntity(model));
    // The total and page size are passed on as the model holds them. Entries skipped in parsing
    // are not subtracted, so items can be fewer than those numbers suggest.
    co_return toPage(answer->total, answer->page, answer->pageSize, std::move(items));
}

QCoro::Task<Result<ConversationMessage>> ConversationRepositoryImpl::sendFreeform(QString text, qint64 conversationId)
{
    // The clinic is read once, before the await, and without one the send fails before any request
    // is made.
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
