#pragma once
#include "core/json/json_view.h"
#include "core/logging/logger.h"
#include "core/time/clock.h"
#include "core/time/timer_source.h"
#include "core/updater/update_backend.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace orv {

enum class UpdateCheckOutcome { updateFound, upToDate, failed, unsupported };

// Automatic offers come at most once per interval; the user's own check
// always offers.
class UpdatePromptPolicy {
public:
    explicit UpdatePromptPolicy(std::chrono::seconds minInterval = std::chrono::seconds(14400))
        : minInterval_(minInterval) {}

    bool allowsOffer(qint64 nowMs) const
    {
        return !lastOfferMs_ || nowMs - *lastOfferMs_ >= qint64(minInterval_.count()) * 1000;
    }
    void recordOffer(qint64 nowMs) { lastOfferMs_ = nowMs; }
    std::optional<qint64> lastOfferMs() const { return lastOfferMs_; }

private:
    std::chrono::seconds minInterval_;
    std::optional<qint64> lastOfferMs_;
};

using UpdateInstallAction = std::function<QCoro::Task<UpdateResult<void>>()>;
// Shows the update dialog over context; true when the user answered it,
// false when it was dismissed without an answer.
using UpdateDialogShower = std::function<QCoro::Task<bool>(QWidget* context, bool dark, UpdateInstallAction install)>;
// Sends one analytics event; unset when no analytics service is registered.
using UpdateEventCapture = std::function<void(const QString& event, const Json& properties)>;

// Checks the feed and offers a found update, one offer on screen at a time.
class WindowsUpdateController : public QObject {
    Q_OBJECT
public:
    WindowsUpdateController(UpdateBackend& backend, Clock& clock, TimerSource& timers, UpdateDialogShower showDialog,
                            UpdateEventCapture capture = {}, QObject* parent = nullptr);

    // manual: the user's check (always offers); otherwise the watcher's.
    QCoro::Task<UpdateCheckOutcome> checkAndPrompt(QPointer<QWidget> context, bool manual);

    void setCapture(UpdateEventCapture capture) { capture_ = std::move(capture); }
    bool offerOnScreen() const { return offerOnScreen_; }
    const UpdatePromptPolicy& policy() const { return policy_; }

private:
    QCoro::Task<> prompt(QPointer<QWidget> context);
    QCoro::Task<UpdateResult<void>> applyUpdate();
    void captureError(const char* event, bool manual, const UpdateError& error);

    UpdateBackend* backend_;
    Clock* clock_;
    TimerSource* timers_;
    UpdateDialogShower showDialog_;
    UpdateEventCapture capture_;
    UpdatePromptPolicy policy_;
    bool offerOnScreen_ = false;
    Logger log_{QStringLiteral("Updater")};
};

// The process-wide updater over the release feed, created on first use.
WindowsUpdateController& windowsUpdater();

// The user's check, with its snackbar for every outcome but a found update.
QCoro::Task<UpdateCheckOutcome> runManualUpdateCheck(QPointer<QWidget> context,
                                                     WindowsUpdateController& controller = windowsUpdater());

} // namespace orv
