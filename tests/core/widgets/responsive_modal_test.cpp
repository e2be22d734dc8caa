/*
 * Opens modals over an 800 by 600 window and checks their form, surface colour, result and ways of
 * closing, then the sheet, card and copy-number widgets by themselves. A modal is opened with a
 * function that builds its content inside a given host, and is found again through its window.
 * Finishing it hands a value to the awaiting caller, while a tap on the barrier or the loss of the
 * window gives none. Animations are off during each test, and the copy test moves a virtual clock
 * by hand.
 */
#include "core/theme/app_theme.h"
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/qv2_widgets/qv2_action_pills.h"
#include "core/widgets/responsive_modal.h"
#include "support/task_runner.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using namespace std::chrono_literals;

// Motion is a process-wide switch: it is turned off before the window is shown and turned on again
// after each test, so other suites keep their animations.
class ResponsiveModalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Motion::setEnabled(false);
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override { Motion::setEnabled(true); }
    // The plainest content builder: the host passed in becomes the parent and so owns the label.
    static QWidget* label(QWidget* host) { return new QLabel(QStringLiteral("content"), host); }

    QWidget window;
};

TEST_F(ResponsiveModalTest, DialogFromSixHundredWideElseBottomSheet)
{
    // The two widths stand on either side of the limit: 600 is still a dialog, 599 already a
    // sheet.
    for (auto [width, form] : {std::pair{600, ResponsiveModal::Form::dialog},
                               std::pair{599, ResponsiveModal::Form::sheet}}) {
        window.resize(width, 600);
        ResponsiveModal* modal = ResponsiveModal::open(&window, label);
        ASSERT_TRUE(modal);
        EXPECT_EQ(modal->form(), form) << width;
        // In both forms the modal itself covers the whole window; only the surface inside it
        // differs.
        EXPECT_EQ(modal->geometry(), window.rect());
        modal->dismiss();
    }
}

TEST_F(ResponsiveModalTest, SheetSurfaceDefaultsToTheCardColourOfTheTheme)
{
    window.resize(400, 700);
    for (bool dark : {false, true}) {
        AppTheme::apply(AppTheme::of(dark, QLocale(QLocale::English)), qApp);
        ResponsiveModal* modal = ResponsiveModal::open(&window, label);
        EXPECT_EQ(modal->surfaceColor().rgba(), dark ? 0xFF191F24u : 0xFFFFFFFFu);
        // The bottom of the content, in the modal's coordinates, must meet the window height of
        // 700, so the sheet sits flush with the lower edge.
        EXPECT_EQ(modal->content()->mapTo(modal, QPoint(0, 0)).y() + modal->content()->height(), 700);
        modal->dismiss();
    }
    // The loop ended in the dark theme. With the light one back, a background from the dark
    // palette can only show up if the colour passed in wins over the theme.
    AppTheme::apply(AppTheme::lightTheme(QLocale(QLocale::English)), qApp);
    ResponsiveModal* custom = ResponsiveModal::open(&window, label, Qv2Palette(true).appBg());
    EXPECT_EQ(custom->surfaceColor(), Qv2Palette(true).appBg());
    custom->dismiss();
}

TEST_F(ResponsiveModalTest, GivesTheContentsResultOrNoneWhenTheBarrierIsTapped)
{
    // The modal is open as soon as this returns, before anything awaits it, which is why it can be
    // found and finished on the next line and the value collected later.
    auto chosen = showResponsiveModal<int>(&window, label);
    ResponsiveModal::current(&window)->finish(42);
    EXPECT_EQ(test::await(std::move(chosen)), 42);

    auto dismissed = showResponsiveModal<int>(&window, label);
    // The point lies in the window's corner, outside the centred dialog, so the click hits the
    // barrier.
    QTest::mouseClick(ResponsiveModal::current(&window), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(test::await(std::move(dismissed)), std::nullopt);

    // The window goes away under an open modal: the awaiting caller gets none.
    auto* other = new QWidget;
    other->resize(800, 600);
    other->show();
    auto orphaned = showResponsiveModal<int>(other, label);
    delete other;
    EXPECT_EQ(test::await(std::move(orphaned)), std::nullopt);
}

TEST_F(ResponsiveModalTest, FillingContentTakesTheWholeWindowAndDecidesOnTapsAndEscapeItself)
{
    // Content that keeps the keys it is given, as a dialog drawing its own barrier does.
    struct Content final : QWidget {
        using QWidget::QWidget;
        int escapes = 0;
        // Counts Escape and lets it go on to the host, which must not close.
        void keyPressEvent(QKeyEvent* e) override
        {
            if (e->key() == Qt::Key_Escape)
                ++escapes;
            e->ignore();
        }
    };
    for (int width : {800, 500}) {
        // Both forms are tried, since filling content must cover the window in a dialog width as
        // well as in a sheet width.
        window.resize(width, 600);
        Content* content = nullptr;
        ResponsiveModal* modal = ResponsiveModal::openFilling(&window, [&](QWidget* host) {
            content = new Content(host);
            content->setFocusPolicy(Qt::StrongFocus);
            return content;
        });
        ASSERT_TRUE(modal && content);
        EXPECT_TRUE(modal->fills());
        EXPECT_EQ(modal->form(), ResponsiveModal::formFor(width));
        EXPECT_EQ(content->geometry().size(), window.size()) << width;
        // A click in this corner closes an ordinary modal, as the barrier test shows; here the
        // modal must still be the current one after both the click and Escape.
        QTest::mouseClick(modal, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(content, Qt::Key_Escape);
        EXPECT_EQ(ResponsiveModal::current(&window), modal);
        EXPECT_EQ(modal->focusProxy(), content);
        EXPECT_EQ(content->escapes, 1);
        // Closes the modal so that the next width starts without one.
        modal->finish();
    }
}

TEST_F(ResponsiveModalTest, SheetFrameIsAtMostNinetyPercentHighAndHeaderIsOptional)
{
    auto* tall = new QWidget;
    // Far taller than the window, so the sheet has to limit itself: 90 percent of 600 is 540.
    tall->setMinimumHeight(2000);
    int closes = 0;
    auto* sheet = new MobileModalSheet(QStringLiteral("Help"), tall, [&] { ++closes; }, true, true, &window);
    EXPECT_LE(sheet->sizeHint().height(), 540);
    ASSERT_TRUE(sheet->closeButton());
    sheet->resize(400, 540);
    sheet->show();
    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes, 1);

    MobileModalSheet bare(QStringLiteral("Help"), new QLabel(QStringLiteral("x")), {}, false, false);
    EXPECT_EQ(bare.header(), nullptr);
}

TEST_F(ResponsiveModalTest, CardShellClosesOnTheDimmedAreaOnly)
{
    int closes = 0;
    ContactCardShell shell(364, [&] { ++closes; }, new QLabel(QStringLiteral("card")), &window);
    shell.resize(800, 600);
    shell.show();
    EXPECT_LE(shell.card()->width(), 364);
    // The click is sent to the shell and not to the card, so the shell must tell by position that
    // it fell on the card.
    QTest::mouseClick(&shell, Qt::LeftButton, {}, shell.card()->geometry().center());
    EXPECT_EQ(closes, 0);
    QTest::mouseClick(&shell, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(closes, 1);
}

TEST_F(ResponsiveModalTest, CopyPutsTheLocalAsciiFormAndShowsCopiedForTwoSecondsFromTheFirstPress)
{
    test::VirtualTime time;
    CopyNumberButton button(QStringLiteral("+9647701234567"), time, &window);
    button.setLocale(QLocale(QLocale::Arabic));
    EXPECT_EQ(button.pill()->label(), QStringLiteral("نسخ الرقم"));
    button.copy();
    // The clipboard gets the local form, with the +964 prefix replaced by a leading 0, in ASCII
    // digits although the button's language is Arabic.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("07701234567"));
    EXPECT_EQ(button.pill()->label(), QStringLiteral("تم النسخ!"));
    EXPECT_EQ(button.pill()->iconColor(), Qv2Palette(false).doneChipText());
    // The second press comes at 900 ms, and 900 + 1100 makes 2000 ms since the first. Had the
    // second press restarted the two seconds, the button would still show the copied state until
    // 2900 ms.
    time.advance(900ms);
    button.copy();
    time.advance(1100ms);
    EXPECT_FALSE(button.copied());
    EXPECT_EQ(button.pill()->label(), QStringLiteral("نسخ الرقم"));

    NumberPanel panel(QStringLiteral("+9647701234567"), true);
    panel.setLocale(QLocale(QLocale::Arabic));
    EXPECT_TRUE(panel.shownText().contains(QChar(0x0660))) << "Arabic-Indic digits, local form";
}

} // namespace
} // namespace orv
