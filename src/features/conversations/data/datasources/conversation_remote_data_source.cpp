/*
 * Sends the REST requests for conversations and turns the answers into models. Each call builds
 * its path, awaits the HTTP client and hands back a transport error unchanged; only a successful
 * answer is parsed. Both lists share one paging helper, while sending decodes a single message.
 * The client and clock are held as bare pointers, so they must outlive the source and its running
 * requests.
 */
#include "features/conversations/data/datasources/conversation_remote_data_source.h"

#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

namespace {
// The path is taken by value so the coroutine owns it across the await; the client and clock are
// references and must stay alive until it ends.
template <typename Model>
QCoro::Task<std::expected<PageModel<Model>, HttpError>> getPage(HttpClient& http, QString path, const Clock& clock)
{
    auto result = co_await http.get(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    // The clock gives fromJson a fallback time for entries without a readable created_at.
    co_return readPage<Model>(JsonView(result->data), [&clock](const JsonView& j) { return Model::fromJson(j, clock); });
}
} // namespace

QCoro::Task<std::expected<PageModel<ConversationModel>, HttpError>>
ConversationRemoteDataSourceImpl::listConversations(qint64 clinicId, int page, int pageSize)
{
    QString path = ApiEndpoints::conversations(clinicId, page, pageSize);
    co_return co_await getPage<ConversationModel>(*http_, std::move(path), *clock_);
}

QCoro::Task<std::expected<PageModel<ConversationMessageModel>, HttpError>>
ConversationRemoteDataSourceImpl::listMessages(qint64 clinicId, qint64 conversationId, int page)
{
    QString path = ApiEndpoints::conversationMessages(clinicId, conversationId, page);
    co_return co_await getPage<ConversationMessageModel>(*http_, std::move(path), *clock_);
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
