#pragma once
#include "features/notifications/data/models/notification_model.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <expected>

namespace orv {

class Clock;
class HttpClient;

// The signed-in user's notifications; no clinic in either path. Transport
// errors come back as they are; an answer of the wrong shape throws
// JsonFormatError.
class NotificationRemoteDataSource {
public:
    virtual ~NotificationRemoteDataSource() = default;
    // One element that is not an object fails the whole list.
    virtual QCoro::Task<std::expected<QList<NotificationModel>, HttpError>> list() = 0;
    // The service's copy after marking.
    virtual QCoro::Task<std::expected<NotificationModel, HttpError>> markRead(qint64 id) = 0;
};

class NotificationRemoteDataSourceImpl final : public NotificationRemoteDataSource {
public:
    NotificationRemoteDataSourceImpl(HttpClient& http, const Clock& clock) : http_(&http), clock_(&clock) {}

    QCoro::Task<std::expected<QList<NotificationModel>, HttpError>> list() override;
    QCoro::Task<std::expected<NotificationModel, HttpError>> markRead(qint64 id) override;

private:
    HttpClient* http_;
    const Clock* clock_;
};

} // namespace orv
