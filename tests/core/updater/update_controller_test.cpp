/*
 * Drives the update controller, its dialog and its watcher on virtual time, with a backend that
 * answers from queues. A check asks the backend; when there is an update and an offer is due, the
 * controller calls a dialog shower, and the dialog's install action leads back to the backend's
 * applyAndRestart(). Tests either script the dialog's answer or click the real one, then read the
 * check's outcome, the times of showing, the captured events and the Updater log lines. Offer
 * intervals and retries pass only when a test advances time.
 */
#include "core/l10n/app_localizations.h"
#include "core/logging/logger.h"
#include "core/theme/motion.h"
#include "core/updater/update_ready_dialog.h"
#include "core/updater/windows_update_controller.h"
#include "core/updater/windows_update_watcher.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/qv2_widgets/qv2_buttons.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QPromise>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

namespace orv {
namespace {

using namespace std::chrono_literals;

// An empty queue stands for the plain good case: an update is available, and an install succeeds.
class ScriptedBackend final : public UpdateBackend {
public:
    std::deque<UpdateResult<bool>> checks;
    std::deque<UpdateResult<void>> installs;
    int installCalls = 0;

    QCoro::Task<UpdateResult<bool>> hasUpdate() override
    {
        if (checks.empty())
            co_return true;
        // Copied, because pop_front() would leave a reference to the front element dangling.
        auto next = checks.front();
        checks.pop_front();
        co_return next;
    }
    QCoro::Task<UpdateResult<void>> applyAndRestart() override
    {
        ++installCalls;
        if (installs.empty())
            co_return UpdateResult<void>{};
        auto next = installs.front();
        installs.pop_front();
        co_return next;
    }
};

// Runs a check to wherever it suspends; the outcome lands once it ends.
struct RunningCheck {
    std::optional<UpdateCheckOutcome> outcome;
};

// The controller is taken by reference and must outlive the check, while shared ownership of into
// keeps the result slot valid even if the test has dropped it.
QCoro::Task<> runCheck(WindowsUpdateController& c, QPointer<QWidget> context, bool manual,
                       std::shared_ptr<RunningCheck> into)
{
    into->outcome = co_await c.checkAndPrompt(context, manual);
}

class UpdateControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        TransientOverlay::setTimerSource(&time);
        window.resize(800, 600);
        window.show();
        sub = LogHub::instance().records().listen([this](const LogRecord& r) {
            if (r.loggerName == QStringLiteral("Updater"))
                logs.push_back(r.message);
        });
    }
    // The overlay timer source is set globally and points at this fixture's time, so it has to be
    // cleared before that member is destroyed.
    void TearDown() override { TransientOverlay::setTimerSource(nullptr); }

    // A dialog that answers from a script at once, noting when it was shown.
    UpdateDialogShower scriptedDialog()
    {
        // True means the user answered, which ends the offer; false means the dialog closed
        // unanswered, which leads to another try. Without a scripted answer the result is true.
        // The install action is never called here.
        return [this](QWidget*, bool, UpdateInstallAction) -> QCoro::Task<bool> {
            shownAt.push_back(time.monotonicMs());
            bool answer = answers.empty() ? true : answers.front();
            if (!answers.empty())
                answers.pop_front();
            co_return answer;
        };
    }

    std::shared_ptr<RunningCheck> check(WindowsUpdateController& c, bool manual)
    {
        auto r = std::make_shared<RunningCheck>();
        // The task starts running at the call and goes on after its handle is dropped. If nothing
        // suspends, the outcome is already set on return; otherwise it arrives during a later
        // time.advance() or event loop pass.
        runCheck(c, &window, manual, r);
        return r;
    }

    test::VirtualTime time;
    QWidget window;
    ScriptedBackend backend;
    std::deque<bool> answers;
    std::vector<qint64> shownAt;
    std::vector<std::pair<QString, Json>> events;
    std::vector<QString> logs;
    Subscription sub;
    UpdateEventCapture capture = [this](const QString& e, const Json& p) { events.emplace_back(e, p); };
};

TEST_F(UpdateControllerTest, AutomaticOffersComeAtMostOncePerFourHoursManualOnesAlways)
{
    WindowsUpdateController c(backend, time, time, scriptedDialog(), capture);
    EXPECT_EQ(check(c, false)->outcome, UpdateCheckOutcome::updateFound);
    ASSERT_EQ(shownAt.size(), 1u);

    time.advance(3h + 59min);
    // The outcome tells what the check found, not whether a dialog came up.
    EXPECT_EQ(check(c, false)->outcome, UpdateCheckOutcome::updateFound);
    EXPECT_EQ(shownAt.size(), 1u); // found, but not offered

    time.advance(1min); // exactly four hours
    EXPECT_EQ(check(c, false)->outcome, UpdateCheckOutcome::updateFound);
    EXPECT_EQ(shownAt.size(), 2u);

    time.advance(1min);
    EXPECT_EQ(check(c, true)->outcome, UpdateCheckOutcome::updateFound); // manual: always
    EXPECT_EQ(shownAt.size(), 3u);
    // The mark moves from 4 h to 4 h 1 min, so the next automatic offer is due at 8 h 1 min; the
    // check at 7 h 1 min below shows none.
    EXPECT_EQ(c.policy().lastOfferMs(), time.monotonicMs());
    time.advance(3h);
    check(c, false);
    EXPECT_EQ(shownAt.size(), 3u); // the manual offer counts for the next automatic one

    backend.checks.push_back(false);
    EXPECT_EQ(check(c, true)->outcome, UpdateCheckOutcome::upToDate);
    EXPECT_EQ(logs.back(), QStringLiteral("update check ok: available=false (manual=true)"));
}

TEST_F(UpdateControllerTest, AnUnansweredDialogIsShownThreeTimes350msApart)
{
    // One answer more than the three tries need, so a fourth try would be recorded as another
    // unanswered showing.
    answers = {false, false, false, false};
    WindowsUpdateController c(backend, time, time, scriptedDialog(), capture);
    auto first = check(c, false);
    EXPECT_EQ(shownAt.size(), 1u);
    EXPECT_TRUE(c.offerOnScreen());
    EXPECT_EQ(check(c, true)->outcome, UpdateCheckOutcome::updateFound); // no second dialog meanwhile
    EXPECT_EQ(shownAt.size(), 1u);

    time.advance(349ms);
    EXPECT_EQ(shownAt.size(), 1u);
    time.advance(1ms);
    // A separate step, since the wait for the third try begins only after the second showing at
    // 350 ms.
    time.advance(350ms);
    ASSERT_EQ(shownAt, (std::vector<qint64>{0, 350, 700}));
    EXPECT_EQ(first->outcome, UpdateCheckOutcome::updateFound);
    time.advance(10s);
    EXPECT_EQ(shownAt.size(), 3u); // no fourth try
    EXPECT_FALSE(c.offerOnScreen());
    EXPECT_EQ(c.policy().lastOfferMs(), 700);
    EXPECT_EQ(logs.back(), QStringLiteral("update prompt closed without an answer (try 3)"));

    // Replaces the unused fourth false. The clock stands at 10.7 s, so four more hours take it
    // past the next due point, which is four hours after the last try at 700 ms.
    answers = {true};
    time.advance(4h);
    check(c, false);
    EXPECT_EQ(shownAt.size(), 4u); // "Later" ends the offer at once
    EXPECT_EQ(time.pendingCount(), 0u);
}

TEST_F(UpdateControllerTest, CheckErrorsSplitIntoUnsupportedAndFailed)
{
    // The captured flag settles two expectations: whether an event is sent, and whether the
    // snackbar is an error or only info.
    struct Case {
        const char* message;
        UpdateCheckOutcome outcome;
        bool captured;
        QString snackbar;
    };
    const auto& l10n = AppLocalizations::of(QLocale(QLocale::English));
    const Case cases[] = {
        {"Could not auto-locate app manifest at C:\\x", UpdateCheckOutcome::unsupported, false, l10n.updateUnsupported()},
        {"This copy is not properly installed for self-update", UpdateCheckOutcome::unsupported, false,
         l10n.updateUnsupported()},
        {"update feed unreachable: connectionError", UpdateCheckOutcome::failed, true, l10n.updateCheckFailed()},
    };
    WindowsUpdateController c(backend, time, time, scriptedDialog(), capture);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        events.clear();
        // The error type is the same in every case, so only the message text can decide between
        // unsupported and failed.
        backend.checks.push_back(std::unexpected(UpdateError{QStringLiteral("UpdateNetworkError"),
                                                             QString::fromUtf8(k.message)}));
        const auto outcome = test::await(runManualUpdateCheck(&window, c));
        EXPECT_EQ(outcome, k.outcome);
        ASSERT_NE(AppSnackbar::current(), nullptr);
        EXPECT_EQ(AppSnackbar::current()->message(), k.snackbar);
        EXPECT_EQ(AppSnackbar::current()->variant(),
                  k.captured ? AppSnackbarVariant::error : AppSnackbarVariant::info);
        ASSERT_EQ(events.size(), k.captured ? 1u : 0u);
        if (k.captured) {
            EXPECT_EQ(events[0].first, QStringLiteral("update_check_failed"));
            // Compared as text, so the order of the keys counts too. The payload names the error
            // type but leaves out the message.
            EXPECT_EQ(events[0].second.dump(),
                      R"({"screen":"updater","action":"manual_check","error_type":"UpdateNetworkError"})");
        }
    }
    EXPECT_TRUE(shownAt.empty());

    backend.checks.push_back(false);
    EXPECT_EQ(test::await(runManualUpdateCheck(&window, c)), UpdateCheckOutcome::upToDate);
    EXPECT_EQ(AppSnackbar::current()->message(), l10n.updateUpToDate());
}

TEST_F(UpdateControllerTest, AFailedInstallKeepsTheDialogOpenWithTryAgain)
{
    // One failure is queued; the second press finds the queue empty and succeeds.
    backend.installs.push_back(
        std::unexpected(UpdateError{QStringLiteral("UpdateVerificationError"), QStringLiteral("sha mismatch")}));
    WindowsUpdateController c(backend, time, time, showUpdateReadyDialog, capture);
    // The real dialog waits for a click, so the check stays suspended and its outcome empty.
    auto running = check(c, false);
    auto* dialog = window.findChild<UpdateReadyDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Update ready"));
    EXPECT_EQ(dialog->primaryButton()->label(), QStringLiteral("Restart Now"));

    QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton);
    EXPECT_EQ(dialog->phase(), UpdateReadyDialog::Phase::error);
    EXPECT_EQ(dialog->title(), QStringLiteral("Couldn't install update"));
    EXPECT_EQ(dialog->primaryButton()->label(), QStringLiteral("Try Again"));
    EXPECT_EQ(logs.back(), QStringLiteral("update install failed: sha mismatch"));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, QStringLiteral("update_install_failed"));
    EXPECT_EQ(events[0].second["action"], "auto_check");

    QTest::mouseClick(dialog->primaryButton(), Qt::LeftButton); // the second install succeeds
    // The outcome may need a few event loop passes after the click. Five at most, so a stuck check
    // fails the expectations below instead of hanging the test.
    for (int i = 0; i < 5 && !running->outcome; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(backend.installCalls, 2);
    EXPECT_EQ(running->outcome, UpdateCheckOutcome::updateFound);
    EXPECT_FALSE(c.offerOnScreen());
}

TEST_F(UpdateControllerTest, OnlyTheInstallingPhaseRefusesDismissal)
{
    // The gate keeps the install pending, so the installing phase lasts until finish() and can be
    // probed.
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    UpdateReadyDialog dialog(&window, false, [gate]() -> QCoro::Task<UpdateResult<void>> {
        co_await gate->future();
        co_return UpdateResult<void>{};
    });
    dialog.show();
    QTest::mouseClick(dialog.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.phase(), UpdateReadyDialog::Phase::installing);
    EXPECT_EQ(dialog.title(), QStringLiteral("Installing update\u2026"));
    dialog.reject();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());

    gate->finish();
    for (int i = 0; i < 5 && dialog.isVisible(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.answer(), true);

    UpdateReadyDialog prompt(&window, true, [] () -> QCoro::Task<UpdateResult<void>> { co_return UpdateResult<void>{}; });
    prompt.show();
    QTest::keyClick(&prompt, Qt::Key_Escape);
    EXPECT_FALSE(prompt.isVisible());
    EXPECT_EQ(prompt.answer(), std::nullopt); // closed without an answer: the offer counts a try
}

TEST_F(UpdateControllerTest, TheWatcherChecksAfterTheFirstFrameAndEveryTwoHours)
{
    int checks = 0;
    backend.checks = {};
    // The local checks counts dialogs shown, while the checks made are read from the shrinking
    // backend queue: 10 entries at first, 9 after the first frame, 8 at 2 h and 7 at 4 h.
    WindowsUpdateController c(backend, time, time, [&](QWidget*, bool, UpdateInstallAction) -> QCoro::Task<bool> {
        ++checks;
        co_return true;
    });
    for (int i = 0; i < 10; ++i)
        backend.checks.push_back(true);
    WindowsUpdateWatcher watcher(new QWidget, c, time, 7200s);
    EXPECT_EQ(checks, 0);
    watcher.show();
    time.flush();
    EXPECT_EQ(checks, 1);
    time.advance(2h); // found again, but the last offer is only two hours old
    EXPECT_EQ(backend.checks.size(), 8u);
    EXPECT_EQ(checks, 1);
    time.advance(2h);
    EXPECT_EQ(backend.checks.size(), 7u);
    EXPECT_EQ(checks, 2);
}

} // namespace
} // namespace orv
