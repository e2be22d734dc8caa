/*
 * Copies a wire model into the domain entity field by field, including its call-to-action list.
 */
#include "features/notifications/data/mappers/notification_mapper.h"

namespace orv::NotificationModelMapper {

AppNotification toEntity(const NotificationModel& model)
{
    // Times were already made local when the model was decoded, so they are copied without
    // conversion, and an empty readAt stays empty, meaning unread.
    AppNotification n{.id = model.id,
                      .title = model.title,
                      .body = model.body,
                      .type = model.notificationType,
                      .ctas = {},
                      .readAt = model.readAt,
                      .createdAt = model.createdAt};
    n.ctas.reserve(model.cta.size());
    for (const auto& cta : model.cta)
        n.ctas.append(NotificationCta{.label = cta.label, .url = cta.url});
    return n;
}

} // namespace orv::NotificationModelMapper
