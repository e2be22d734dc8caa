/*
 * Starts the automatic update checks when the widget is first shown. showEvent arms a zero-delay
 * timer for the first check and a second timer that re-arms itself; both lead to check, which
 * starts the controller's coroutine without waiting for it.
 */
#include "core/updater/windows_update_watcher.h"

#include "core/updater/windows_update_controller.h"
#include "core/widgets/navigator.h"

#include <QVBoxLayout>

namespace orv {

WindowsUpdateWatcher::WindowsUpdateWatcher(QWidget* child, WindowsUpdateController& controller, TimerSource& timers,
                                           std::chrono::seconds interval, QWidget* parent)
    : WindowsUpdateWatcher(child, &controller, timers, interval, parent)
{
}

WindowsUpdateWatcher::WindowsUpdateWatcher(QWidget* child, TimerSource& timers, QWidget* parent)
    : WindowsUpdateWatcher(child, nullptr, timers, std::chrono::seconds(7200), parent)
{
}

WindowsUpdateWatcher::WindowsUpdateWatcher(QWidget* child, WindowsUpdateController* controller, TimerSource& timers,
                                           std::chrono::seconds interval, QWidget* parent)
    : QWidget(parent), child_(child), controller_(controller), timers_(&timers), interval_(interval),
      first_(timers), periodic_(timers)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child_)
        layout->addWidget(child_);
}

void WindowsUpdateWatcher::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events come again after each hide, but the timers must be armed only once.
    if (started_)
        return;
    started_ = true;
    // A zero delay runs once the event loop has painted the first frame.
    first_.start(std::chrono::milliseconds(0), [this] { check(); });
    schedule();
}

void WindowsUpdateWatcher::schedule()
{
    periodic_.start(interval_, [this] {
        // Armed before the check, so the interval runs from tick to tick.
        schedule();
        check();
    });
}

void WindowsUpdateWatcher::check()
{
    if (!controller_)
        controller_ = &windowsUpdater();
    QWidget* context = RootNavigator::window() ? RootNavigator::window() : this;
    // Failures are logged by the controller; the watcher stays silent.
    [](WindowsUpdateController* c, QPointer<QWidget> ctx) -> QCoro::Task<> {
        // The pointers are parameters because a coroutine keeps those in its frame, while captures
        // would die with the temporary lambda at the first suspension. Nothing awaits this task,
        // so exceptions end here.
        try {
            co_await c->checkAndPrompt(ctx, false);
        } catch (...) {
        }
    }(controller_, QPointer<QWidget>(context));
}

} // namespace orv
