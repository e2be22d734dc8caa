#pragma once
#include <QWidget>

namespace orv {

class AppRouter;

// The root navigator of the process: where snackbars, toasts and dialogs go
// when the caller has no window of its own, and what a back action pops.
class RootNavigator {
public:
    static void set(AppRouter* router, QWidget* window);
    static AppRouter* router();
    static QWidget* window();
    // The window to show overlays in: the context's window, else the root one.
    static QWidget* windowFor(const QWidget* context);
    // Pops the nearest navigator above `from`: an open dialog first, else the
    // root router when it can pop, once the page's leave guards let it go.
    // False when nothing could be popped. Every page's back goes through it.
    static bool popNearest(QWidget* from);
    // Whether a back request would pop something (a dialog or a page).
    static bool canPop(const QWidget* from);
};

} // namespace orv
