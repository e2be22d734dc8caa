/*
 * Sets up what a run needs before the application object exists and catches what escapes event
 * handlers later. Log records are held first, so toolkit messages arriving through the new handler
 * are held too. Font loading runs on its own thread, which awaitEarlyLoads joins.
 */
#include "app/process_hooks.h"

#include "core/logging/held_records.h"
#include "core/logging/logger.h"
#include "core/platform/secure_store.h"

#include <exception>
#include <thread>

#if defined(ORV_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace orv {

bool isInstallerHookInvocation(const QStringList& arguments)
{
    static const QStringList hooks = {
        QStringLiteral("--veloapp-install"), QStringLiteral("--veloapp-updated"),
        QStringLiteral("--veloapp-obsolete"), QStringLiteral("--veloapp-uninstall")};
    for (const auto& a : arguments)
        if (hooks.contains(a))
            return true;
    return false;
}

namespace {
void toolkitMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Made per message, so the handler keeps no state between calls. After a fatal message is
    // logged and this returns, Qt still ends the process.
    const Logger log(kToolkitLoggerName);
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        return; // the toolkit's chatter stays out of the session log
    case QtWarningMsg:
        log.warning(message);
        return;
    case QtCriticalMsg:
    case QtFatalMsg:
        log.severe(message);
        return;
    }
}
} // namespace

void installToolkitMessageHandler() { qInstallMessageHandler(toolkitMessage); }

namespace {

// The font configuration the toolkit's first font lookup would load on the
// UI thread (a few milliseconds of parsing and cache mapping), loaded while
// the application object is built.
struct EarlyFontConfig {
    std::thread loading;
    void await()
    {
        // False once joined and also when no thread was ever started, so repeated calls and builds
        // without fontconfig pass straight through.
        if (loading.joinable())
            loading.join();
    }
    // Destroying a joinable std::thread terminates the process, so an early exit that skipped
    // awaitEarlyLoads still joins here.
    ~EarlyFontConfig() { await(); }
};

EarlyFontConfig& earlyFontConfig()
{
    static EarlyFontConfig early;
    return early;
}

} // namespace

void prepareProcess()
{
    holdLogRecords();
    installToolkitMessageHandler();
    KeychainSecureStore::prepare();
#if defined(ORV_FONTCONFIG)
    earlyFontConfig().loading = std::thread([] { FcInit(); });
#endif
}

void awaitEarlyLoads() { earlyFontConfig().await(); }

QString describeCurrentException()
{
    // Rethrows the exception being handled to learn its type. Call it only from within a catch
    // block: with no exception in flight, throw ends the process.
    try {
        throw;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

bool OrvApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        Logger(QStringLiteral("Platform")).severe(QStringLiteral("uncaught"), describeCurrentException());
        return true;
    }
}

} // namespace orv
