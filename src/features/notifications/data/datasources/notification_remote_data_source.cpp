/*
 * Fetches notifications and marks them read over HTTP, decoding answers into models. A transport
 * error is returned before the body is touched; decoding errors leave as exceptions through the
 * awaited task.
 */
#include "features/notifications/data/datasources/notification_remote_data_source.h"

#include "core/network/http_client.h"
#include "core/util/api_endpoints.h"

namespace orv {

QCoro::Task<std::expected<QList<NotificationModel>, HttpError>> NotificationRemoteDataSourceImpl::list()
{
    auto result = co_await http_->get(QStringLiteral("/notifications/"));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    QList<NotificationModel> models;
    // The clock supplies a creation time for entries that carry no readable one.
    for (const auto& entry : JsonView(result->data).array())
        models.append(NotificationModel::fromJson(entry, *clock_));
    co_return models;
}

QCoro::Task<std::expected<NotificationModel, HttpError>> NotificationRemoteDataSourceImpl::markRead(qint64 id)
{
    QString path = ApiEndpoints::notificationRead(id);
    auto result = co_await http_->post(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    // The answer is decoded as a bare notification object, not one wrapped in another key.
    co_return NotificationModel::fromJson(JsonView(result->data), *clock_);
}

} // namespace orv
