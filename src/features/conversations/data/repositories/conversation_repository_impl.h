#pragma once
#include "features/conversations/data/datasources/conversation_remote_data_source.h"
#include "features/conversations/data/datasources/conversation_web_socket_data_source.h"
#include "features/conversations/domain/repositories/conversation_repository.h"

#include "core/live/live_channel_environment.h"
#include "core/live/live_channel_supervisor.h"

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
    bool hasConnection() const { return channel_->hasConnection(); }
    const SocketReconnectController& reconnectController() const { return channel_->reconnectController(); }

private:
    void onEvent(const ConversationSocketEvent& frame);
    void teardown();

    std::shared_ptr<ConversationRemoteDataSource> remote_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
    std::shared_ptr<StreamController<ConversationRealtimeEvent>> realtime_;
    // The clinic the latest attempt connected to, or is connecting to.
    std::optional<qint64> clinicInUse_;
    int watchers_ = 0;
    std::unique_ptr<LiveChannelSupervisor<ConversationSocketConnection>> channel_;
};

} // namespace orv
