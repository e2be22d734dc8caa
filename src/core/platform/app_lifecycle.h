#pragma once
#include "core/async/stream.h"

#include <QObject>
#include <QString>

namespace orv {

enum class AppLifecycleState { Resumed, Inactive, Hidden, Paused, Detached };

// "resumed", "inactive", "hidden", "paused" or "detached".
QString appLifecycleStateName(AppLifecycleState state);

class AppLifecycle {
public:
    virtual ~AppLifecycle() = default;
    // Each change of the application's state; Detached once, on quitting.
    virtual Stream<AppLifecycleState> changes() const = 0;
};

// From the application state of the GUI application and its about-to-quit.
class QtAppLifecycle final : public QObject, public AppLifecycle {
public:
    explicit QtAppLifecycle(QObject* parent = nullptr);
    Stream<AppLifecycleState> changes() const override { return changes_.stream(); }

    static AppLifecycleState fromApplicationState(Qt::ApplicationState state);

private:
    StreamController<AppLifecycleState> changes_;
};

class FakeAppLifecycle final : public AppLifecycle {
public:
    Stream<AppLifecycleState> changes() const override { return changes_.stream(); }
    void emitState(AppLifecycleState state) { changes_.add(state); }

private:
    StreamController<AppLifecycleState> changes_;
};

} // namespace orv
