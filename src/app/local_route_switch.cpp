/*
 * Waits for the router to reach "/" for the first time, then pushes the route named in the
 * environment, once.
 */
#include "app/local_route_switch.h"

#include "core/logging/logger.h"
#include "core/router/app_router.h"

#include <QTimer>

#include <memory>

namespace orv {

void openRouteFromEnvironment([[maybe_unused]] AppRouter& router)
{
#ifdef ORV_LOCAL_ROUTE_SWITCH
    const QString route = qEnvironmentVariable("ORVESSA_OPEN_ROUTE");
    if (!route.startsWith(u'/'))
        return;
    // The lambda must disconnect itself, but its connection exists only after connect returns, so
    // both share this holder.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = QObject::connect(&router, &AppRouter::locationChanged, &router, [&router, route, once](const QString& at) {
        if (at != u"/")
            return;
        QObject::disconnect(*once);
        Logger(QStringLiteral("Router")).info(QStringLiteral("local route switch opens ") + route);
        // Deferred to the event loop, so the push does not run inside the router's own
        // locationChanged signal.
        QTimer::singleShot(0, &router, [&router, route] { router.push(route); });
    });
#endif
}

} // namespace orv
