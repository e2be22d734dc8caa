#pragma once
#include "core/logging/app_log.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace orv {

class AppRouter;
class ServiceLocator;
class LocaleCubit;
class RootWindow;
class ThemeCubit;
class LifecycleLogger;

// Everything start-up brings up that lives until the process ends.
struct AppSession {
    std::shared_ptr<LocaleCubit> locale;
    std::shared_ptr<ThemeCubit> theme;
    // Lets the user's channel go; its holder is process-wide and the root
    // view shows its arrivals.
    std::function<void()> closeNotifications;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<RootWindow> window;
    std::unique_ptr<LifecycleLogger> lifecycle;
    AppSession();
    ~AppSession();
};

// What the session log reads and stores: the application-support folder, the
// verbose switch read straight from the preference file (the container does
// not exist yet) and stored through the container's preference store, whose
// refusal reports false so the switch goes back.
AppLogEnvironment sessionLogEnvironment(ServiceLocator& locator);

// Every page factory into the container's page registry (none needs the
// stored token), pages no feature provides shown as placeholders.
void providePages(ServiceLocator& locator, LocaleCubit& locale, ThemeCubit& theme);

// The guarded start-up, after prepareProcess, strictly in order: the
// keychain's thread, session log, version header (then the records held
// until now), container; the stored token's read
// begun, and while the keychain answers on its thread, preference store,
// language, theme, the look, the page factories and the network monitor;
// then the restored session flag, its listener, the notifications holder (it
// follows that flag from here on), the "startup complete" line, then the
// root. A failing step is logged under "Zone" and the start-up error view
// shown.
QCoro::Task<> startUp(AppSession& session);

// Start-up's steps that make the window, for whatever brings up the client
// around a service of its own (the benchmarks): the language and theme, the
// look and the page factories, once the container is filled; then the root
// window and its router, once the session flag and the notifications holder
// are set.
void setUpLookAndPages(AppSession& session);
void showRoot(AppSession& session);

// Starts up, runs the event loop and returns its exit code. The services go
// while Qt still runs: a request one of them cancels on its way out still
// runs its continuations, logging included, and their database threads are
// waited for, which after the application object would never end.
int runUntilQuit();

} // namespace orv
