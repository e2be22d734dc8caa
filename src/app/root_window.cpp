/*
 * Holds the main window, the application-wide look and the start-up error view. The window is
 * built first with an empty page column; attach then puts the router's host into it and makes the
 * router known to RootNavigator. Changes of language or theme arrive through two subscriptions and
 * end in applyRootLook, which restyles only when the look differs from the last one applied.
 */
#include "app/root_window.h"

#include "core/di/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/locale/locale_cubit.h"
#include "core/logging/app_log.h"
#include "core/logging/logger.h"
#include "core/platform/app_lifecycle.h"
#include "core/router/app_router.h"
#include "core/router/router_host.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_cubit.h"
#include "core/time/timer_source.h"
#include "core/analytics/analytics_service.h"
#include "core/updater/windows_update_controller.h"
#include "core/updater/windows_update_watcher.h"
#include "core/widgets/leave_guard.h"
#include "core/widgets/navigator.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace orv {

namespace {
struct Look {
    QString language;
    bool dark = false;
    bool operator==(const Look&) const = default;
};
// Restyling the application walks every widget; the same look twice is
// skipped.
std::optional<Look>& appliedLook()
{
    // Empty until the first look is applied, so the first call always restyles.
    static std::optional<Look> look;
    return look;
}
} // namespace

void applyRootLook(const LocaleCubit& locale, const ThemeCubit& theme)
{
    const Look look{locale.state(), theme.state()};
    // With "en" and light in place, a second call for "en" and light stops here, while a switch to
    // dark gives a different Look and goes on.
    if (appliedLook() == look)
        return;
    AppTheme::apply(AppTheme::of(look.dark, QLocale(look.language)), qApp);
    appliedLook() = look;
}

RootWindow::RootWindow(LocaleCubit& locale, ThemeCubit& theme,
                       const std::function<QWidget*(QWidget* pages)>& announcing, TimerSource& timers, QWidget* parent)
    : QMainWindow(parent), locale_(locale), theme_(theme)
{
    setWindowTitle(QStringLiteral("Orvessa"));
    resize(1280, 800);
    setMinimumSize(960, 640);
    // Closing the window asks first while any page or dialog holds unsaved work.
    guardWindowClose(this);
    // Every route sits under the update watcher: a check after the first
    // frame, then every two hours. Every new notification is announced by a
    // toast.
    pages_ = new QWidget;
    auto* pagesLayout = new QVBoxLayout(pages_);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    // announcing receives the page column and returns the widget that goes under the watcher, so
    // pages_ must end up inside what it returns to be shown.
    setCentralWidget(new WindowsUpdateWatcher(announcing(pages_), timers));
    fontScope_ = new FontScope(this);
    // The new value is ignored: applyLook reads both states afresh, so either event yields the
    // full pair of language and theme.
    localeSub_ = locale_.stateStream().listen([this](const QString&) { applyLook(); });
    themeSub_ = theme_.stateStream().listen([this](bool) { applyLook(); });
    // Sized now, so the first page is given its final size before it is
    // first shown.
    layOutHidden(this);
}

// Clears the navigator's pointers to the router and this window, which would otherwise dangle.
RootWindow::~RootWindow() { RootNavigator::set(nullptr, nullptr); }

void RootWindow::attach(AppRouter& router)
{
    // Needs the layout the constructor gave pages_.
    pages_->layout()->addWidget(router.host());
    RootNavigator::set(&router, this);
    auto analytics = serviceLocator().get<AnalyticsService>();
    // The callback holds its own share of the analytics service, so it stays valid however long
    // the updater keeps it.
    windowsUpdater().setCapture([analytics](const QString& event, const Json& properties) {
        analytics->capture(event, properties);
    });
}

void RootWindow::applyLook()
{
    applyRootLook(locale_, theme_);
    // The title is translated text, so it has to follow the language; applyRootLook does not touch
    // it.
    setWindowTitle(AppLocalizations::of(QLocale(locale_.state())).appTitle());
}

QWidget* makeStartupErrorView()
{
    // Uses the default QLocale and not LocaleCubit, so the view works without the app's language
    // state.
    const auto& l10n = AppLocalizations::of(QLocale());
    auto* view = new QWidget;
    view->setWindowTitle(QStringLiteral("Orvessa"));
    auto* layout = new QVBoxLayout(view);
    auto* text = new QLabel(l10n.appStartupFailed());
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    auto* exit = new QPushButton(l10n.appStartupExit());
    // Ends the event loop with code 1, so the process can report the failed start.
    QObject::connect(exit, &QPushButton::clicked, qApp, [] { QApplication::exit(1); });
    layout->addWidget(text);
    layout->addWidget(exit, 0, Qt::AlignRight);
    view->resize(420, 160);
    // Has no parent, so the caller owns it and must show it.
    return view;
}

LifecycleLogger::LifecycleLogger()
{
    auto lifecycle = serviceLocator().get<AppLifecycle>();
    // The subscription is kept in sub_, tying the logging to this object's lifetime.
    sub_ = lifecycle->changes().listen([](AppLifecycleState state) {
        Logger(QStringLiteral("Lifecycle")).info(appLifecycleStateName(state));
        if (state == AppLifecycleState::Detached)
            AppLog::writeSessionFooter();
    });
}

} // namespace orv
