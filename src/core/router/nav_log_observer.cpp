/*
 * Writes one log line per navigator event, with routes reduced to printable names by a shared
 * static helper.
 */
#include "core/router/nav_log_observer.h"

#include "core/logging/log_redactor.h"

namespace orv {

// A missing route, such as the one before a first page, gives a dash. A route without a name, as
// after an unknown route name, shows its page's type.
QString NavLogObserver::nameOf(const NavRoute* route)
{
    if (!route)
        return QStringLiteral("-");
    if (route->name && !route->name->isEmpty())
        return LogRedactor::stripUrlQuery(*route->name);
    return route->typeName;
}

void NavLogObserver::didPush(const NavRoute& route, const NavRoute* previous)
{
    log_.info(QStringLiteral("push ") + nameOf(&route) + QStringLiteral(" (from ") + nameOf(previous) + u')');
}

void NavLogObserver::didPop(const NavRoute& route, const NavRoute* previous)
{
    log_.info(QStringLiteral("pop ") + nameOf(&route) + QStringLiteral(" \u2192 ") + nameOf(previous));
}

void NavLogObserver::didRemove(const NavRoute& route, const NavRoute*)
{
    log_.info(QStringLiteral("remove ") + nameOf(&route));
}

// The arguments come new first, but the line reads old to new.
void NavLogObserver::didReplace(const NavRoute* newRoute, const NavRoute* oldRoute)
{
    log_.info(QStringLiteral("replace ") + nameOf(oldRoute) + QStringLiteral(" \u2192 ") + nameOf(newRoute));
}

} // namespace orv
