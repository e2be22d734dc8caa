#pragma once
#include "features/conversations/data/models/conversation_model.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <expected>

namespace orv {

class Clock;
class HttpClient;

// The conversations' REST routes. Transport errors come back as they are;
// an answer of the wrong shape throws JsonFormatError.
class ConversationRemoteDataSource {
public:
    virtual ~ConversationRemoteDataSource() = default;
    // Used only as a light authenticated request (page 1 of size 1).
    virtual QCoro::Task<std::expected<PageModel<ConversationModel>, HttpError>>
    listConversations(qint64 clinicId, int page, int pageSize) = 0;
    // Always pages of 50.
    virtual QCoro::Task<std::expected<PageModel<ConversationMessageModel>, HttpError>>
    listMessages(qint64 clinicId, qint64 conversationId, int page) = 0;
    virtual QCoro::Task<std::expected<ConversationMessageModel, HttpError>>
    sendFreeform(qint64 clinicId, qint64 conversationId, QString body) = 0;
};

class ConversationRemoteDataSourceImpl final : public ConversationRemoteDataSource {
public:
    ConversationRemoteDataSourceImpl(HttpClient& http, const Clock& clock) : http_(&http), clock_(&clock) {}

    QCoro::Task<std::expected<PageModel<ConversationModel>, HttpError>>
    listConversations(qint64 clinicId, int page, int pageSize) override;
    QCoro::Task<std::expected<PageModel<ConversationMessageModel>, HttpError>>
    listMessages(qint64 clinicId, qint64 conversationId, int page) override;
    QCoro::Task<std::expected<ConversationMessageModel, HttpError>>
    sendFreeform(qint64 clinicId, qint64 conversationId, QString body) override;

private:
    HttpClient* http_;
    const Clock* clock_;
};

} // namespace orv
