#pragma once
#include <QHash>
#include <QList>
#include <QString>

#include <any>
#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace orv {

// What a page is built from: the location navigated to, the matched route,
// its parameters and the object passed along with the navigation.
struct RouteState {
    QString location;        // as navigated, query included
    QString matchedLocation; // path only
    QString name;            // route name; empty on the error page
    QString path;            // the route's pattern
    QHash<QString, QString> pathParameters;
    QList<std::pair<QString, QString>> queryParameters;
    std::any extra;
    QString pageKey;
    QString error; // why the error page is shown; empty otherwise

    QString queryParameter(const QString& key) const
    {
        for (const auto& [k, v] : queryParameters)
            if (k == key)
                return v;
        return {};
    }
};

// Builders hand over a new widget, made a child of `parent` (the router's
// host) as it is built: a styled subtree moved to another parent is styled
// again, widget by widget. The router owns it from then on.
using RouteBuilder = std::function<QWidget*(const RouteState&, QWidget* parent)>;

struct AppRoute {
    QString path;
    QString name;
    RouteBuilder builder;
};

// Runs synchronously on every navigation and refresh with the target's
// state; a location sends the navigation there, none lets it through.
using RedirectHook = std::function<std::optional<QString>(const RouteState&)>;

// A route as observers see it: its settings name (the location it was opened
// with) and the type name of its page.
struct NavRoute {
    std::optional<QString> name;
    QString typeName;
};

class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;
    virtual void didPush(const NavRoute& route, const NavRoute* previous) = 0;
    virtual void didPop(const NavRoute& route, const NavRoute* previous) = 0;
    virtual void didRemove(const NavRoute& route, const NavRoute* previous) = 0;
    virtual void didReplace(const NavRoute* newRoute, const NavRoute* oldRoute) = 0;
};

} // namespace orv
