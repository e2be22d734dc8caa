#pragma once
#include "core/async/observable.h"
#include "core/navigation/page_registry.h"
#include "core/router/app_router.h"

#include <functional>
#include <memory>
#include <optional>

namespace orv {

// Signed out, only sign-in and diagnostics are reachable; signed in, the
// sign-in route leads to the account loader. Compares the path only.
std::optional<QString> sessionRedirect(bool signedIn, const QString& matchedLocation);

struct AppRouterDeps {
    std::function<bool()> isSignedIn;
    ObservableBase* sessionChanges = nullptr; // re-runs the redirect
    const Observable<int>* clinicRevision = nullptr; // rebuilds the home shell
    const PageRegistry* pages = nullptr;
    std::vector<NavigatorObserver*> observers;
    bool transitions = true;
    QWidget* hostParent = nullptr; // where the router's host goes
};

// The route table of the whole application.
std::unique_ptr<AppRouter> buildWindowsRouter(const AppRouterDeps& deps);

// The home page: hosts the shell under the key "clinic-<revision>" and builds
// a new one for every new revision; pages pushed above it stay.
class HomeHost : public QWidget {
    Q_OBJECT
public:
    // `buildShell` makes the shell a child of the widget it is handed.
    HomeHost(const Observable<int>* revision, std::function<QWidget*(QWidget* parent)> buildShell,
             QWidget* parent = nullptr);
    QString shellKey() const { return shellKey_; }
    QWidget* shell() const { return shell_; }

private:
    void rebuild(int revision);

    std::function<QWidget*(QWidget*)> buildShell_;
    QPointer<QWidget> shell_;
    QString shellKey_;
    Subscription sub_;
};

} // namespace orv
