#pragma once
#include <QApplication>
#include <QStringList>

namespace orv {

// The self-updater's installer hooks: with any of them the process exits at
// once with code 0. Whole arguments, case-sensitive.
bool isInstallerHookInvocation(const QStringList& arguments);

// The first steps of a run, before the application object exists: records
// are held until the session log's header is written, the toolkit's messages
// (its start-up's included) go to that log, and the keychain begins
// connecting, which the stored token's read would otherwise wait for, and
// the font configuration loads.
void prepareProcess();
// Waits for what prepareProcess loads for the first fonts; before the look.
void awaitEarlyLoads();

// Routes the toolkit's own messages (warnings, criticals, fatals) to the
// session log under one logger name, replacing its default output.
void installToolkitMessageHandler();
inline const QString kToolkitLoggerName = QStringLiteral("Qt");

// Text and stack of an exception in flight, for log lines.
QString describeCurrentException();

// An exception escaping an event handler is logged under "Platform" as
// "uncaught" and treated as handled instead of ending the process.
class OrvApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace orv
