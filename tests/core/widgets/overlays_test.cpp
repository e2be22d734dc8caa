/*
 * Checks snackbars, the exit toast and the double back exit against a virtual clock, so that
 * limits are tested to the millisecond without waiting. The fixture hands its clock to
 * TransientOverlay, and a test then shows an overlay, advances the time and looks at it through
 * current(). Visibility ends at a time limit, while the widget itself goes with a deferred delete
 * that the tests run by hand.
 */
#include "core/theme/motion.h"
#include "core/widgets/app_snackbar.h"
#include "core/widgets/navigator.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// The timer source is a global pointer to this fixture's clock, so TearDown clears it before the
// clock is destroyed. The clock is declared before the window and therefore outlives it, along
// with any overlay still parented there.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        TransientOverlay::setTimerSource(&time);
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override
    {
        TransientOverlay::setTimerSource(nullptr);
        Motion::setEnabled(true);
    }
    // Lets deferred deletes run.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    test::VirtualTime time;
    QWidget window;
};

// Pins both ends of the stay and the 250 ms exit. For success the card is shown at 2999 ms and at
// 3249 ms, and gone at 3250 ms.
TEST_F(OverlayTest, EachVariantStaysForItsDurationPlusTheExit)
{
    const std::pair<AppSnackbarVariant, std::chrono::milliseconds> cases[] = {
        {AppSnackbarVariant::success, 3s}, {AppSnackbarVariant::warning, 4s},
        {AppSnackbarVariant::error, 6s}, {AppSnackbarVariant::info, 4s}};
    for (auto [variant, duration] : cases) {
        AppSnackbar::show(&window, variant, QStringLiteral("Saved"));
        // A guarded pointer, since the card is deleted during the test and the check after
        // settle() relies on the pointer turning null.
        QPointer<AppSnackbarCard> card = AppSnackbar::current();
        ASSERT_TRUE(card);
        EXPECT_EQ(card->parentWidget(), &window);
        time.advance(duration - 1ms);
        EXPECT_TRUE(card->isShown());
        time.advance(1ms + 249ms);
        EXPECT_TRUE(card->isShown()) << "exit still running";
        time.advance(1ms);
        EXPECT_FALSE(card->isShown());
        settle();
        EXPECT_FALSE(card);
        EXPECT_EQ(AppSnackbar::current(), nullptr);
    }
}

TEST_F(OverlayTest, ANewSnackbarReplacesTheCurrentOneAtOnceAndItsTimerChangesNothing)
{
    AppSnackbar::success(&window, QStringLiteral("first"));
    QPointer<AppSnackbarCard> first = AppSnackbar::current();
    time.advance(1s);
    AppSnackbar::error(&window, QStringLiteral("second"));
    QPointer<AppSnackbarCard> second = AppSnackbar::current();
    // Already null without settle(): a replaced card is deleted on the spot and not by a deferred
    // delete, so two cards never share the window.
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(window.findChildren<AppSnackbarCard*>().size(), 1);
    // 1 s + 2.25 s reaches 3.25 s, the end of the first card's stay and exit. The second card is
    // then only 2.25 s into its 6 s and must be untouched.
    time.advance(2s + 250ms); // the first card's time is up
    EXPECT_TRUE(second && second->isShown());
    EXPECT_EQ(AppSnackbar::current(), second.data());
}

TEST_F(OverlayTest, CloseControlStartsTheExitAtOnce)
{
    AppSnackbar::error(&window, QStringLiteral("Could not save"));
    QPointer<AppSnackbarCard> card = AppSnackbar::current();
    QTest::mouseClick(card, Qt::LeftButton, {}, card->closeRect().center());
    time.advance(249ms);
    EXPECT_TRUE(card->isShown());
    time.advance(1ms);
    EXPECT_FALSE(card->isShown());
    // Runs well past the 6 s an error card would have stayed, so a stay timer left over from
    // before the press would fire here.
    time.advance(10s);
    settle();
    EXPECT_FALSE(card);
}

TEST_F(OverlayTest, CardWidthFollowsTheWindowWidth)
{
    const QString longText(200, u'x');
    // The switch lies at a window width of 600: below it the card may use the window less 32, so
    // 599 gives 567, and from 600 on it is capped at 440. The lower bound of 40 less makes sure
    // that the long text really uses the room.
    for (auto [windowWidth, maxWidth] : {std::pair{599, 567}, std::pair{600, 440}, std::pair{1200, 440}}) {
        window.resize(windowWidth, 600);
        AppSnackbar::info(&window, longText);
        auto* card = AppSnackbar::current();
        EXPECT_LE(card->width(), maxWidth) << windowWidth;
        EXPECT_GT(card->width(), maxWidth - 40) << windowWidth;
        EXPECT_EQ(card->y(), 12);
        EXPECT_EQ(card->x(), (windowWidth - card->width()) / 2);
    }
    AppSnackbar::info(&window, QStringLiteral("ok"));
    EXPECT_LT(AppSnackbar::current()->width(), 200) << "as narrow as the content";
}

// A message that wraps fills its lines evenly: the card narrows until one
// more line would be needed, so no word is left alone on the last line.
TEST_F(OverlayTest, AWrappedMessageKeepsItsLinesEven)
{
    window.resize(1200, 600);
    AppSnackbar::info(&window, QStringLiteral("Saved"));
    const int oneLine = AppSnackbar::current()->height();
    // Words until the message just spills onto a second line.
    QString message = QStringLiteral("Saved");
    int width = 0;
    // Adds a word at a time and stops at the first text that makes the card taller than one line.
    // The width stays 0 if that never happens within 80 words, which the assertion below reports.
    for (int words = 0; words < 80; ++words) {
        message += QStringLiteral(" reading");
        AppSnackbar::info(&window, message);
        if (AppSnackbar::current()->height() > oneLine) {
            width = AppSnackbar::current()->width();
            break;
        }
    }
    ASSERT_GT(width, 0) << "the message never wrapped";
    // Two even lines: about half as wide as the widest card, not all of it.
    EXPECT_LT(width, 440 * 3 / 4);
}

// A page's title band keeps the card below it, where the band lies across
// the card's columns and is shown; elsewhere the card stands 12 below the top.
TEST_F(OverlayTest, TheCardStandsBelowAShownTitleBand)
{
    window.resize(960, 640);
    auto* title = new QWidget(&window);
    title->setGeometry(0, 0, 960, 64);
    keepSnackbarsBelow(title);
    auto* aside = new QWidget(&window);
    // This band is 300 high but ends at x = 200. A card of at most 440 centred in 960 starts at
    // 260 or later, so the band is not above it and must not push it down.
    aside->setGeometry(0, 0, 200, 300);
    keepSnackbarsBelow(aside);
    title->show();
    aside->show();
    AppSnackbar::info(&window, QStringLiteral("Verification code sent"));
    time.advance(250ms);
    EXPECT_EQ(AppSnackbar::current()->y(), 64 + 12) << "below the band, not over the title";
    EXPECT_FALSE(AppSnackbar::current()->geometry().intersects(title->geometry()));
    title->hide();
    // The card is open throughout. Its place is read after the one pixel resize, so what is
    // checked is that a hidden band no longer counts once the window has changed size.
    window.resize(961, 640);
    EXPECT_EQ(AppSnackbar::current()->y(), 12);
}

TEST_F(OverlayTest, WithoutAnyWindowNothingIsShown)
{
    // With the root navigator cleared as well as a null widget passed, there is no window left to
    // show on. Both calls must then do nothing instead of failing.
    RootNavigator::set(nullptr, nullptr);
    AppSnackbar::success(nullptr, QStringLiteral("lost"));
    EXPECT_EQ(AppSnackbar::current(), nullptr);
    ExitToast::show(nullptr, QStringLiteral("lost"));
    EXPECT_EQ(ExitToast::current(), nullptr);
}

TEST_F(OverlayTest, DoubleBackExitsOnlyWithinTwoSeconds)
{
    int exits = 0;
    QWidget page(&window);
    DoubleBackToExitScope scope(&page, time, [&] { ++exits; });

    scope.onBack();
    QPointer<ExitToast> toast = ExitToast::current();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->message(), QStringLiteral("Press back again to exit"));
    // The toast lies over the page while the user presses again, so it has to let mouse events
    // through.
    EXPECT_TRUE(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
    // 1999 ms is the last moment that still counts; the second scope below shows that exactly 2 s
    // is already too late.
    time.advance(1999ms);
    scope.onBack();
    EXPECT_EQ(exits, 1);

    // A new scope starts with no earlier press, so the exit above cannot influence this sequence.
    DoubleBackToExitScope fresh(&page, time, [&] { ++exits; });
    fresh.onBack();
    time.advance(2s);
    fresh.onBack(); // too late: toast again, window restarts
    EXPECT_EQ(exits, 1);
    // This press comes 3 s after the first but only 1 s after the second, so it exits only because
    // the late press opened a new window of its own.
    time.advance(1s);
    fresh.onBack();
    EXPECT_EQ(exits, 2);
}

TEST_F(OverlayTest, ExitToastFadesOutAfter1800Ms)
{
    ExitToast::show(&window, QStringLiteral("bye"));
    QPointer<ExitToast> toast = ExitToast::current();
    time.advance(1800ms);
    EXPECT_TRUE(toast->isShown());
    // 1800 + 200 = 2000 ms: the toast has to be gone by the time a second back press would no
    // longer exit.
    time.advance(200ms);
    EXPECT_FALSE(toast->isShown());
}

} // namespace
} // namespace orv
