#include "features/conversations/data/datasources/conversation_remote_data_source.h"

#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

QCoro::Task<std::expected<PageModel<ConversationModel>, HttpError>>
ConversationRemoteDataSourceImpl::listConversations(qint64 clinicId, int page, int pageSize)
{
    QString path = ApiEndpoints::conversations(clinicId, page, pageSize);
    auto result = co_await http_->get(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    const Clock& clock = *clock_;
    co_return readPage<ConversationModel>(JsonView(result->data),
                                          [&clock](const JsonView& j) { return ConversationModel::fromJson(j, clock); });
}

QCoro::Task<std::expected<PageModel<ConversationMessageModel>, HttpError>>
ConversationRemoteDataSourceImpl::listMessages(qint64 clinicId, qint64 conversationId, int page)
{
    QString path = ApiEndpoints::conversationMessages(clinicId, conversationId, page);
    auto result = co_await http_->get(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    const Clock& clock = *clock_;
    co_return readPage<ConversationMessageModel>(
        JsonView(result->data), [&clock](const JsonView& j) { return ConversationMessageModel::fromJson(j, clock); });
}

QCoro::Task<std::expected<ConversationMessageModel, HttpError>>
ConversationRemoteDataSourceImpl::sendFreeform(qint64 clinicId, qint64 conversationId, QString body)
{
    QString path = ApiEndpoints::conversationSend(clinicId, conversationId);
    RequestBody request = Json{{"body", toStd(body)}, {"message_type", "freeform"}};
    auto result = co_await http_->post(std::move(path), std::move(request));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return ConversationMessageModel::fromJson(JsonView(result->data), *clock_);
}

} // namespace orv
