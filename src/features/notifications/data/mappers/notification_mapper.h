/*
 * Declares the one-way mapping from the wire model to the entity the app uses.
 */
#pragma once
#include "features/notifications/data/models/notification_model.h"
#include "features/notifications/domain/entities/app_notification.h"

namespace orv {

namespace NotificationModelMapper {
AppNotification toEntity(const NotificationModel& model);
}

} // namespace orv
