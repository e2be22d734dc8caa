/*
 * Merges Qt's application-state signal and its about-to-quit signal into one stream of lifecycle
 * states. The constructor connects both to the same controller, so a listener gets them as a
 * single sequence.
 */
#include "core/platform/app_lifecycle.h"

#include <QGuiApplication>

namespace orv {

QString appLifecycleStateName(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::Resumed: return QStringLiteral("resumed");
    case AppLifecycleState::Inactive: return QStringLiteral("inactive");
    case AppLifecycleState::Hidden: return QStringLiteral("hidden");
    case AppLifecycleState::Paused: return QStringLiteral("paused");
    case AppLifecycleState::Detached: return QStringLiteral("detached");
    }
    // Reached only for a value outside the enumerators, as the cases cover all five.
    return QStringLiteral("detached");
}

AppLifecycleState QtAppLifecycle::fromApplicationState(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive: return AppLifecycleState::Resumed;
    case Qt::ApplicationInactive: return AppLifecycleState::Inactive;
    case Qt::ApplicationHidden: return AppLifecycleState::Hidden;
    case Qt::ApplicationSuspended: return AppLifecycleState::Paused;
    }
    return AppLifecycleState::Inactive;
}

QtAppLifecycle::QtAppLifecycle(QObject* parent) : QObject(parent)
{
    // The cast gives null for a non-GUI application or when none exists yet, so construct this
    // after the QGuiApplication; otherwise no state change ever reaches the stream.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState s) { changes_.add(fromApplicationState(s)); });
    }
    if (auto* core = QCoreApplication::instance())
        connect(core, &QCoreApplication::aboutToQuit, this, [this] { changes_.add(AppLifecycleState::Detached); });
}

} // namespace orv
