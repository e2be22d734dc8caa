#pragma once
#include "features/notifications/domain/entities/app_notification.h"

#include "core/async/stream.h"
#include "core/error/result.h"

#include <QCoroTask>

namespace orv {

// The signed-in user's notifications: the REST list and read marks, whose
// failures are values, and one live channel from the first watch to a stop.
class NotificationRepository {
public:
    virtual ~NotificationRepository() = default;
    virtual QCoro::Task<Result<QList<AppNotification>>> getNotifications() = 0;
    virtual QCoro::Task<Result<AppNotification>> markRead(qint64 id) = 0;
    // The same stream while watching; the first call connects.
    virtual Stream<NotificationEvent> watchNotifications() = 0;
    // Ends the channel without waiting; the stream ends and is forgotten.
    virtual void stopWatching() = 0;
};

} // namespace orv
