#pragma once
#include "core/logging/logger.h"
#include "core/router/route.h"

namespace orv {

// Logs every navigation of the root navigator under "Nav"; route names lose
// their query so that no parameter reaches the log.
class NavLogObserver final : public NavigatorObserver {
public:
    void didPush(const NavRoute& route, const NavRoute* previous) override;
    void didPop(const NavRoute& route, const NavRoute* previous) override;
    void didRemove(const NavRoute& route, const NavRoute* previous) override;
    void didReplace(const NavRoute* newRoute, const NavRoute* oldRoute) override;

    static QString nameOf(const NavRoute* route);

private:
    Logger log_{QStringLiteral("Nav")};
};

} // namespace orv
