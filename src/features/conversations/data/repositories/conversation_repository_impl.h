#pragma once
#include "features/conversations/data/datasources/conversation_remote_data_source.h"
#include "features/conversations/data/datasources/conversation_web_socket_data_source.h"
#include "features/conversations/domain/repositories/conversation_repository.h"

#include "core/live/live_channel_environment.h"
#include "core/live/live_connection_holder.h"
#include "core/live/socket_reconnect_controller.h"
#include "core/logging/logger.h"

#include <QObject>

#include <memory>
#include <optional>

namespace orv {

class LiveChannelAuth;
class ClinicPreferencesService;

// Keeps one connection to the selected clinic's conversation channel while
// anyone watches. Every connection is its own object: an attempt goes on
// after an await only while watching and still the latest attempt, and a
// drop acts only on the connection it took, so a stop or a quick
// leave-and-return never leaves a socket nobody supervises.
class ConversationRepositoryImpl final : public QObject, public ConversationRepository {
    Q_OBJECT
public:
    ConversationRepositoryImpl(std::shared_ptr<ConversationRemoteDataSource> remote,
                               std::shared_ptr<ConversationWebSocketDataSource> socket,
                               std::shared_ptr<LiveChannelAuth> auth,
                               std::shared_ptr<ClinicPreferencesService> preferences, LiveChannelEnvironment env);
    ~ConversationRepositoryImpl() override;

    Stream<ConversationRealtimeEvent> watchConversations() override;
    void stopWatchingConversations() override;
    void reconnectConversations() override;
    QCoro::Task<Result<Paginated<ConversationMessage>>> getMessages(qint64 conversationId, int page) override;
    QCoro::Task<Result<ConversationMessage>> sendFreeform(QString text, qint64 conversationId) override;

    int watcherCount() const { return watchers_; }
    bool hasConnection() const { return connection_.has(); }
    const SocketReconnectController& reconnectController() const { return *reconnect_; }

private:
    QCoro::Task<> connectChannel();
    QCoro::Task<> dropConnection();
    // The channel refused its token: renewed, then the next attempt.
    QCoro::Task<> renewThenReconnect();
    void onEvent(const ConversationSocketEvent& frame);
    void onError(LiveSocketError error);
    void onDone();
    void teardown();
    bool isCurrent(quint64 generation) const { return reconnect_->started() && generation == generation_; }

    std::shared_ptr<ConversationRemoteDataSource> remote_;
    std::shared_ptr<ConversationWebSocketDataSource> socket_;
    std::shared_ptr<LiveChannelAuth> auth_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
    LiveChannelEnvironment env_;
    Logger log_{QStringLiteral("ConvWS")};
    std::unique_ptr<SocketReconnectController> reconnect_;
    std::shared_ptr<StreamController<ConversationRealtimeEvent>> realtime_;
    LiveConnectionHolder<ConversationRepositoryImpl, ConversationSocketConnection> connection_{
        this, &ConversationRepositoryImpl::onEvent, &ConversationRepositoryImpl::onError,
        &ConversationRepositoryImpl::onDone};
    // The clinic the latest attempt connected to, or is connecting to.
    std::optional<qint64> clinicInUse_;
    int watchers_ = 0;
    quint64 generation_ = 0;
};

} // namespace orv
