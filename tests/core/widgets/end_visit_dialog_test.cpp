/*
 * Drives the end-visit dialog through success, failure with retry, cancelling, destruction and an
 * action that throws. Opening it through its static show returns a task that yields true after a
 * success and false after a cancel, Escape or destruction; the tests keep that task and await it
 * once the dialog has been driven to its end. A click on confirm starts the ScriptedAction and
 * leaves the dialog busy until finish() supplies a result and runs the event loop, so that the
 * dialog has reacted before the next check.
 */
#include "core/error/failure_resolver.h"
#include "core/l10n/app_localizations.h"
#include "core/theme/motion.h"
#include "core/widgets/end_visit_dialog.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QCoroFuture>
#include <QLabel>
#include <QPromise>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

// An end-visit action whose results the test hands out one by one.
struct ScriptedAction {
    int calls = 0;
    // Set while a run waits for its result; null before the first run and after finish().
    std::shared_ptr<QPromise<Result<void>>> pending;
    bool throws = false;

    EndVisitDialog::ConfirmAction action()
    {
        // The lambda holds a pointer to this object, which therefore has to be alive whenever the
        // dialog runs the action.
        return [this]() -> QCoro::Task<Result<void>> {
            ++calls;
            // Thrown inside a coroutine, so the exception is kept in the task and comes out where
            // the task is awaited.
            if (throws)
                throw std::runtime_error("boom");
            pending = std::make_shared<QPromise<Result<void>>>();
            pending->start();
            auto future = pending->future();
            co_return co_await future;
        };
    }
    void finish(Result<void> r)
    {
        // Needs a run in progress, since pending is null otherwise. It is emptied before the
        // result goes out, so that a run started by that result can store its own promise here.
        auto p = std::exchange(pending, nullptr);
        p->addResult(std::move(r));
        p->finish();
        QCoreApplication::processEvents();
    }
};

class EndVisitDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        window.resize(900, 700);
        window.show();
    }
    void TearDown() override { Motion::setEnabled(true); }

    // Finds the dialog as a descendant of the window; null once it has been deleted.
    EndVisitDialog* dialog() const { return window.findChild<EndVisitDialog*>(); }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5)); }

    QWidget window;
    ScriptedAction action;
};

TEST_F(EndVisitDialogTest, FailureStaysOpenWithRetryAndSuccessClosesWithTrue)
{
    auto result = EndVisitDialog::show(&window, QStringLiteral("Sara Ali"), action.action());
    EndVisitDialog* d = dialog();
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->entrance(), 1.0) << "reduced motion shows it at once";
    EXPECT_EQ(d->confirmLabel(), QStringLiteral("End visit"));

    click(d->confirmButton());
    click(d->confirmButton()); // double click: one run
    EXPECT_EQ(action.calls, 1);
    EXPECT_TRUE(d->isBusy());
    EXPECT_FALSE(d->cancelButton()->hasTap());

    action.finish(fail(Failure::network()));
    EXPECT_FALSE(d->isBusy());
    const QString message =
        FailureResolver::toMessage(Failure::network(), AppLocalizations::of(QLocale(QLocale::English)));
    EXPECT_EQ(d->errorMessage(), message);
    EXPECT_EQ(d->errorLabel()->text(), message);
    EXPECT_TRUE(d->errorBox()->isVisible());
    EXPECT_EQ(d->confirmLabel(), QStringLiteral("Retry"));

    click(d->confirmButton());
    EXPECT_EQ(action.calls, 2);
    EXPECT_FALSE(d->errorMessage().has_value()) << "retry clears the error at once";
    EXPECT_FALSE(d->errorBox()->isVisible());
    EXPECT_TRUE(d->isBusy());

    action.finish({});
    EXPECT_TRUE(test::await(std::move(result)));
}

TEST_F(EndVisitDialogTest, CancelAndClosingGiveFalse)
{
    auto cancelled = EndVisitDialog::show(&window, QStringLiteral("Sara"), action.action());
    click(dialog()->cancelButton());
    EXPECT_FALSE(test::await(std::move(cancelled)));
    // Runs the deletions still queued, so that dialog() below finds the new dialog and not the one
    // just cancelled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    auto destroyed = EndVisitDialog::show(&window, QStringLiteral("Sara"), action.action());
    // Destroyed with no answer given, the dialog must still complete its task, or the await below
    // would never return.
    delete dialog();
    EXPECT_FALSE(test::await(std::move(destroyed)));
}

TEST_F(EndVisitDialogTest, AThrowingActionShowsTheUnexpectedFailure)
{
    action.throws = true;
    auto result = EndVisitDialog::show(&window, QStringLiteral("Sara"), action.action());
    click(dialog()->confirmButton());
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog()->errorMessage(),
              FailureResolver::toMessage(Failure::unexpected(), AppLocalizations::of(QLocale(QLocale::English))));
    click(dialog()->cancelButton());
    EXPECT_FALSE(test::await(std::move(result)));
}

TEST_F(EndVisitDialogTest, BoxesOnlyForWhatIsGivenNoticeFirst)
{
    EndVisitDialog bare(QStringLiteral("Sara"), action.action(), std::nullopt, std::nullopt, &window);
    EXPECT_EQ(bare.noticeBox(), nullptr);
    EXPECT_EQ(bare.unsavedBox(), nullptr);

    // The third argument names the unsaved work and the fourth is the notice, yet the notice
    // stands above it on screen.
    EndVisitDialog both(QStringLiteral("Sara"), action.action(), QStringLiteral("Prescription, Lab"),
                        QStringLiteral("Unpaid visit"), &window);
    ASSERT_TRUE(both.noticeBox() && both.unsavedBox());
    // Named through QWidget because the dialog's own static show hides the inherited one. It is
    // shown so that the layout gives both boxes their positions.
    both.QWidget::show();
    EXPECT_LT(both.noticeBox()->y(), both.unsavedBox()->y());
    EXPECT_TRUE(both.findChild<QLabel*>()->text().size() > 0);
    bool found = false;
    for (auto* l : both.findChildren<QLabel*>())
        found = found || l->text() == QStringLiteral("You have unsaved work in Prescription, Lab. Ending the visit now will lose it.");
    EXPECT_TRUE(found);
}

// A card inside the window's modal, not a window of its own: no corners for
// a missing compositor to leave black, and Escape cancels but not while busy.
TEST_F(EndVisitDialogTest, ACardOfTheWindowsModalThatEscapeCancels)
{
    auto result = EndVisitDialog::show(&window, QStringLiteral("Sara"), action.action());
    EndVisitDialog* d = dialog();
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->isWindow());
    ResponsiveModal* modal = ResponsiveModal::current(&window);
    ASSERT_EQ(ResponsiveModal::of(d), modal);
    EXPECT_TRUE(window.rect().contains(d->mapTo(&window, d->rect().bottomRight())));
    EXPECT_FALSE(modal->barrierDismisses()) << "a stray tap beside it ends nothing";

    // Starts a run that stays pending, so the first Escape meets a busy dialog; after the failure
    // the second one is accepted.
    click(d->confirmButton());
    QTest::keyClick(modal, Qt::Key_Escape);
    EXPECT_TRUE(dialog()) << "not while the action runs";
    action.finish(fail(Failure::network()));
    QTest::keyClick(modal, Qt::Key_Escape);
    EXPECT_FALSE(test::await(std::move(result)));
}

// Hidden while its action runs (the window minimised, another page over it),
// the dialog still takes the answer: a failure leaves it ready to retry with
// its message once shown again, a success answers true.
TEST_F(EndVisitDialogTest, AnActionThatEndsWhileTheDialogIsHiddenStillEndsItsBusyStateAndAnswers)
{
    auto result = EndVisitDialog::show(&window, QStringLiteral("Sara"), action.action());
    click(dialog()->confirmButton());
    ASSERT_TRUE(dialog()->isBusy());

    // The click has already started the run, so with the window hidden the result arrives at a
    // dialog that is not visible.
    window.hide();
    action.finish(fail(Failure::network()));
    EXPECT_FALSE(dialog()->isBusy()) << "a hidden dialog is not left busy for ever";
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog()->errorMessage(),
              FailureResolver::toMessage(Failure::network(), AppLocalizations::of(QLocale(QLocale::English))));
    EXPECT_TRUE(dialog()->errorBox()->isVisible());
    EXPECT_TRUE(dialog()->cancelButton()->hasTap());

    // The second run covers success: the task must yield true with the window still hidden.
    click(dialog()->confirmButton());
    window.hide();
    action.finish({});
    EXPECT_TRUE(test::await(std::move(result))) << "the visit ended out of sight and the caller hears it";
}

} // namespace
} // namespace orv
