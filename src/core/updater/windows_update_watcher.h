#pragma once
#include "core/time/timer_source.h"

#include <QWidget>

#include <chrono>

namespace orv {

class WindowsUpdateController;

// Sits at the root of the window and shows its child unchanged; checks for
// an update right after the first frame and then every interval.
class WindowsUpdateWatcher : public QWidget {
    Q_OBJECT
public:
    WindowsUpdateWatcher(QWidget* child, WindowsUpdateController& controller, TimerSource& timers,
                         std::chrono::seconds interval = std::chrono::seconds(7200), QWidget* parent = nullptr);
    // On the process's updater, looked up at the first check: making the
    // window sets nothing of it up.
    WindowsUpdateWatcher(QWidget* child, TimerSource& timers, QWidget* parent = nullptr);

    QWidget* child() const { return child_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    WindowsUpdateWatcher(QWidget* child, WindowsUpdateController* controller, TimerSource& timers,
                         std::chrono::seconds interval, QWidget* parent);
    void check();
    void schedule();

    QWidget* child_;
    WindowsUpdateController* controller_;
    TimerSource* timers_;
    std::chrono::seconds interval_;
    ScopedTimer first_;
    ScopedTimer periodic_;
    bool started_ = false;
};

} // namespace orv
