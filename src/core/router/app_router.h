#pragma once
#include "core/async/observable.h"
#include "core/router/route.h"
#include "core/router/route_pattern.h"
#include "core/router/router_host.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>

#include <memory>
#include <vector>

namespace orv {

struct RouterConfig {
    std::vector<AppRoute> routes;
    QString initialLocation = QStringLiteral("/");
    RedirectHook redirect;
    // Every change re-runs the redirect for the current location.
    ObservableBase* refreshListenable = nullptr;
    // Redirects followed per navigation; one more shows the error page.
    int redirectLimit = 5;
    // Builds the page for an unknown location or a failed navigation
    // (RouteState::error says why); a plain page when unset.
    RouteBuilder errorBuilder;
    std::vector<NavigatorObserver*> observers; // not owned
    bool transitions = true;
    // Where the host is made, so pages are built in their final place.
    QWidget* hostParent = nullptr;
};

// The one router of the process: maps locations to pages through a route
// table, runs the redirect hook on every navigation and refresh, and keeps a
// stack of pages in its host. `go` replaces the stack; `push` puts a page on
// top and its future yields what `pop` hands back (empty when the page is
// removed otherwise).
class AppRouter : public QObject {
    Q_OBJECT
public:
    explicit AppRouter(RouterConfig config, QObject* parent = nullptr);
    ~AppRouter() override;

    RouterHost* host() const { return host_; }
    void setTransitionsEnabled(bool on);

    void go(const QString& location, std::any extra = {});
    QFuture<std::any> push(const QString& location, std::any extra = {});
    bool pop(std::any result = {});
    bool canPop() const { return stack_.size() > 1; }

    // Re-runs the redirect for the current location.
    void refresh();

    // The location of a named route; none for an unknown name or a missing
    // parameter. Parameters and query values are percent-encoded.
    std::optional<QString> namedLocation(const QString& name,
                                         const QHash<QString, QString>& pathParameters = {},
                                         const QList<std::pair<QString, QString>>& query = {}) const;
    void goNamed(const QString& name, const QHash<QString, QString>& pathParameters = {},
                 std::any extra = {});
    QFuture<std::any> pushNamed(const QString& name,
                                const QHash<QString, QString>& pathParameters = {},
                                std::any extra = {});

    // The state of the top page.
    const RouteState& state() const;
    QString location() const { return state().location; }
    QStringList stackLocations() const;
    QWidget* currentPage() const;

    void addObserver(NavigatorObserver* observer);
    void removeObserver(NavigatorObserver* observer);

Q_SIGNALS:
    void locationChanged(const QString& location);

private:
    struct Target {
        RouteState state;
        const AppRoute* route = nullptr;
    };
    struct Entry {
        RouteState state;
        QPointer<QWidget> page;
        std::shared_ptr<QPromise<std::any>> result;
        NavRoute navRoute() const;
    };

    Target match(const QString& location, const std::any& extra) const;
    Target resolve(const QString& location, const std::any& extra) const;
    Target namedTarget(const QString& name, const QHash<QString, QString>& pathParameters,
                       const std::any& extra) const;
    QFuture<std::any> pushTarget(Target target);
    QWidget* build(Target& target) const;
    void replaceStack(Target target);
    static void complete(Entry& entry, std::any result);

    template <typename F>
    void notify(F&& f) const
    {
        const auto observers = observers_;
        for (auto* o : observers)
            f(*o);
    }

    std::vector<std::pair<RoutePattern, AppRoute>> routes_;
    RedirectHook redirect_;
    int redirectLimit_;
    RouteBuilder errorBuilder_;
    std::vector<NavigatorObserver*> observers_;
    std::vector<Entry> stack_;
    QPointer<RouterHost> host_;
    quint64 pushCount_ = 0;
};

} // namespace orv
