#pragma once
#include "core/async/subscription.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

namespace orv {

class AppRouter;
class FontScope;
class LocaleCubit;
class ThemeCubit;
class TimerSource;

// The root view: one window hosting the router's pages. It restyles the
// whole application whenever the theme, the language or the font
// configuration changes; open pages keep their state. The window comes
// first and the router is made in `pageColumn()`, so the first page is
// built in its final place and styled once. `announcing` puts the pages
// under what announces the user's notifications.
class RootWindow : public QMainWindow {
    Q_OBJECT
public:
    RootWindow(LocaleCubit& locale, ThemeCubit& theme, const std::function<QWidget*(QWidget* pages)>& announcing,
               TimerSource& timers, QWidget* parent = nullptr);
    ~RootWindow() override;

    // Where the router's host is to be made.
    QWidget* pageColumn() const { return pages_; }
    // Shows the router's pages; its host was made in `pageColumn()`.
    void attach(AppRouter& router);

private:
    void applyLook();

    QWidget* pages_ = nullptr;
    LocaleCubit& locale_;
    ThemeCubit& theme_;
    FontScope* fontScope_ = nullptr;
    Subscription localeSub_;
    Subscription themeSub_;
};

// Restyles the application for the language and theme held now, unless that
// look is the one in place. Applied before the first page is built, that
// page is styled once, as it is first shown.
void applyRootLook(const LocaleCubit& locale, const ThemeCubit& theme);

// Shown instead of the root when a start-up step failed: says so and exits.
QWidget* makeStartupErrorView();

// Logs every lifecycle change under "Lifecycle"; on "detached" it writes the
// session footer.
class LifecycleLogger {
public:
    LifecycleLogger();

private:
    Subscription sub_;
};

} // namespace orv
