/*
 * Asks the backend for an update, offers it through an injected dialog and reports each check as
 * an outcome. checkAndPrompt logs and captures a failed check, then lets an offer through only
 * with a live context, no other offer open and, for automatic checks, the policy's interval
 * elapsed. prompt shows the dialog, repeating it when it closes unanswered, and the dialog calls
 * back into applyUpdate to install. The controller may be destroyed during a co_await, so a
 * QPointer to it is checked before its members are used again.
 */
#include "core/updater/windows_update_controller.h"

#include "core/config/build_config.h"
#include "core/config/build_settings.h"
#include "core/l10n/app_localizations.h"
#include "core/network/plain_http_client.h"
#include "core/platform/process_launcher.h"
#include "core/theme/qv2_palette.h"
#include "core/time/process_time.h"
#include "core/updater/feed_update_backend.h"
#include "core/updater/update_ready_dialog.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/navigator.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace orv {

namespace {
QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

WindowsUpdateController::WindowsUpdateController(UpdateBackend& backend, Clock& clock, TimerSource& timers,
                                                 UpdateDialogShower showDialog, UpdateEventCapture capture,
                                                 QObject* parent)
    : QObject(parent), backend_(&backend), clock_(&clock), timers_(&timers), showDialog_(std::move(showDialog)),
      capture_(std::move(capture))
{
}

// Sends the error's type but leaves out its message, which the callers write to the log.
void WindowsUpdateController::captureError(const char* event, bool manual, const UpdateError& error)
{
    if (!capture_)
        return;
    capture_(QString::fromUtf8(event), Json{{"screen", "updater"},
                                           {"action", manual ? "manual_check" : "auto_check"},
                                           {"error_type", toStd(error.type)}});
}

QCoro::Task<UpdateCheckOutcome> WindowsUpdateController::checkAndPrompt(QPointer<QWidget> context, bool manual)
{
    QPointer<WindowsUpdateController> self(this);
    const UpdateResult<bool> available = co_await backend_->hasUpdate();
    if (!self)
        co_return UpdateCheckOutcome::failed;
    if (!available) {
        // Tested ahead of the general failure, so a copy that cannot update itself logs a plain
        // note and sends no error event.
        if (update_errors::meansUnsupported(available.error().message)) {
            log_.info(QStringLiteral("update check skipped: not a Velopack install"));
            co_return UpdateCheckOutcome::unsupported;
        }
        log_.warning(QStringLiteral("update check failed: ") + available.error().message, available.error().message);
        captureError("update_check_failed", manual, available.error());
        co_return UpdateCheckOutcome::failed;
    }
    log_.info(QStringLiteral("update check ok: available=") + flag(*available) + QStringLiteral(" (manual=")
              + flag(manual) + QStringLiteral(")"));
    if (!*available)
        co_return UpdateCheckOutcome::upToDate;
    // updateFound speaks of the feed, not of the dialog: it is also returned when no offer is
    // shown.
    if (!context || offerOnScreen_)
        co_return UpdateCheckOutcome::updateFound;
    // With the default 14400 seconds, an offer recorded at 1,000,000 ms blocks automatic ones
    // until 15,400,000 ms. A manual check skips this test, but its offer is recorded too and so
    // delays the next automatic one.
    if (!manual && !policy_.allowsOffer(clock_->monotonicMs()))
        co_return UpdateCheckOutcome::updateFound;
    co_await prompt(context);
    co_return UpdateCheckOutcome::updateFound;
}

QCoro::Task<> WindowsUpdateController::prompt(QPointer<QWidget> context)
{
    QPointer<WindowsUpdateController> self(this);
    QPointer<QWidget> host = RootNavigator::window() ? RootNavigator::window() : context.data();
    // Set before the first co_await, so a check that resumes while the dialog is open finds it and
    // offers nothing.
    offerOnScreen_ = true;
    bool record = true;
    // Named, not a temporary inside co_await (GCC 12).
    const UpdateInstallAction install = [this] { return applyUpdate(); };
    try {
        // A close without an answer brings the dialog back after a pause, three showings at most.
        // The third unanswered close ends the offer, which is then recorded like an answered one.
        for (int attempt = 1; attempt <= 3; ++attempt) {
            if (!host) {
                // No window is left for this try, so the offer does not hold back the next
                // automatic check.
                record = false;
                break;
            }
            const bool answered = co_await showDialog_(host, Qv2Palette::of(host).isDark(), install);
            if (!self)
                co_return;
            if (answered)
                break;
            log_.warning(QStringLiteral("update prompt closed without an answer (try %1)").arg(attempt));
            if (attempt == 3 || !host)
                break;
            co_await timers_->sleep(std::chrono::milliseconds(350));
            if (!self)
                co_return;
        }
    } catch (...) {
        // Without this reset, a throwing dialog would block all later offers.
        if (self)
            offerOnScreen_ = false;
        throw;
    }
    // Taken after the dialog has closed, so the interval counts from the end of the offer.
    if (record)
        policy_.recordOffer(clock_->monotonicMs());
    offerOnScreen_ = false;
}

QCoro::Task<UpdateResult<void>> WindowsUpdateController::applyUpdate()
{
    QPointer<WindowsUpdateController> self(this);
    UpdateResult<void> result = co_await backend_->applyAndRestart();
    if (self && !result) {
        log_.severe(QStringLiteral("update install failed: ") + result.error().message, result.error().message);
        captureError("update_install_failed", false, result.error());
    }
    // The result goes back to the dialog in either case, as a failure there brings up the retry.
    co_return result;
}

WindowsUpdateController& windowsUpdater()
{
    // Each static is built on the first call from those above it and destroyed in reverse order,
    // so the controller goes before what it refers to. QCoreApplication must exist by then, as
    // applicationDirPath depends on it.
    static QtProcessLauncher processes;
    static PlainHttpClient http({}, processTimers());
    static SystemPackageInstaller installer(processes, QCoreApplication::applicationDirPath(),
                                            QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
                                            // The installer is already running: the process ends without closing
                                            // its window, whose close would ask about unsaved work first.
                                            [] { QCoreApplication::exit(0); });
    static FeedUpdateBackend backend(updateFeedUrl(updateFeedUrlSetting()),
                                     QVersionNumber::fromString(QString::fromUtf8(build::kAppVersion)), http, installer);
    static WindowsUpdateController controller(backend, processClock(), processTimers(), showUpdateReadyDialog);
    return controller;
}

QCoro::Task<UpdateCheckOutcome> runManualUpdateCheck(QPointer<QWidget> context, WindowsUpdateController& controller)
{
    const UpdateCheckOutcome outcome = co_await controller.checkAndPrompt(context, true);
    // The window may have closed during the check, leaving nowhere to show a message.
    if (!context)
        co_return outcome;
    const auto& l10n = AppLocalizations::of(context->locale());
    switch (outcome) {
    case UpdateCheckOutcome::updateFound: break;
    case UpdateCheckOutcome::upToDate: AppSnackbar::info(context, l10n.updateUpToDate()); break;
    case UpdateCheckOutcome::failed: AppSnackbar::error(context, l10n.updateCheckFailed()); break;
    case UpdateCheckOutcome::unsupported: AppSnackbar::info(context, l10n.updateUnsupported()); break;
    }
    co_return outcome;
}

} // namespace orv
