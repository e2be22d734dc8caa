/*
 * Drives the paper size question through a shown window. A call to resolvePaperSize either answers
 * from the preference store or opens a dialog in a ResponsiveModal; the tests close that modal in
 * several ways and compare the awaited answer, the stored text and the notifier. The dialog is
 * looked up right after the call and closed before the await, because the answer comes with the
 * close. The fixture keeps one store and one service per test, so a size saved by one call decides
 * whether the next call asks.
 */
#include "core/platform/preference_store.h"
#include "core/print/paper_size_dialog.h"
#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"
#include "core/widgets/responsive_modal.h"
#include "support/task_runner.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

using test::await;

class ResolvePaperSizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This switch is static and outlives the fixture, so TearDown turns motion on again for
        // whatever test runs next.
        Motion::setEnabled(false);
        window.resize(900, 700);
        // The window has to be visible before a test asks, because a hidden view is answered with
        // none and gets no dialog.
        window.show();
    }
    void TearDown() override { Motion::setEnabled(true); }

    PaperSizeDialog* openDialog() const
    {
        ResponsiveModal* modal = ResponsiveModal::current(&window);
        // Null both when no modal is open and when the open modal holds something other than a
        // PaperSizeDialog.
        return modal ? qobject_cast<PaperSizeDialog*>(modal->content()) : nullptr;
    }
    std::optional<QString> stored() const { return store.getString(QStringLiteral("paperSize")); }

    // Declaration order matters here: the store needs the directory's path and the service needs
    // the store, and destruction runs the other way round.
    QTemporaryDir dir;
    SettingsPreferenceStore store{dir.filePath(QStringLiteral("preferences.ini"))};
    PaperSizeService service{store};
    QWidget window;
};

TEST_F(ResolvePaperSizeTest, SavesOnlyATappedSizeAndEveryOtherCloseGivesNone)
{
    using Close = std::function<void(ResponsiveModal*, PaperSizeDialog*)>;
    struct Case {
        const char* name;
        Close close;
        std::optional<PaperSize> expected;
    };
    const Case cases[] = {
        {"A5 tapped", [](ResponsiveModal*, PaperSizeDialog* d) {
             QTest::mouseClick(d->option(PaperSize::a5), Qt::LeftButton);
         }, PaperSize::a5},
        {"A4 tapped", [](ResponsiveModal*, PaperSizeDialog* d) {
             QTest::mouseClick(d->option(PaperSize::a4), Qt::LeftButton);
         }, PaperSize::a4},
        {"Cancel", [](ResponsiveModal*, PaperSizeDialog* d) {
             QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
         }, std::nullopt},
        {"barrier", [](ResponsiveModal* m, PaperSizeDialog*) {
             // Clicks the modal itself near its top left corner, well away from the dialog, which
             // is at most 400 wide in a window of 900.
             QTest::mouseClick(m, Qt::LeftButton, {}, QPoint(4, 4));
         }, std::nullopt},
        {"Escape", [](ResponsiveModal* m, PaperSizeDialog*) { QTest::keyClick(m, Qt::Key_Escape); }, std::nullopt},
    };
    for (const Case& c : cases) {
        // A size saved by the case before would be used without asking, and no dialog would open
        // for this one.
        store.remove(QStringLiteral("paperSize"));
        auto resolved = resolvePaperSize(&window, service);
        PaperSizeDialog* dialog = openDialog();
        ASSERT_TRUE(dialog) << c.name;
        c.close(ResponsiveModal::current(&window), dialog);
        EXPECT_EQ(await(std::move(resolved)), c.expected) << c.name;
        // Gives the closing modal a turn of the event loop before the check that it is gone.
        QApplication::processEvents();
        EXPECT_FALSE(openDialog()) << c.name;
        if (c.expected)
            EXPECT_EQ(stored(), paperSizeKey(*c.expected)) << c.name;
        else
            EXPECT_FALSE(store.contains(QStringLiteral("paperSize"))) << c.name;
        // The Cancel case shows why this matters: the A4 case before it left A4 in the notifier,
        // so the new lookup of the removed key must have cleared it.
        EXPECT_EQ(service.notifier().value(), c.expected) << c.name;
    }
}

TEST_F(ResolvePaperSizeTest, ARememberedSizeIsUsedWithoutAsking)
{
    auto first = resolvePaperSize(&window, service);
    QTest::mouseClick(openDialog()->option(PaperSize::a4), Qt::LeftButton);
    ASSERT_EQ(await(std::move(first)), PaperSize::a4);
    QApplication::processEvents();

    auto second = resolvePaperSize(&window, service);
    // Looked for before the await, while a dialog opened by this call would still be waiting for
    // its answer.
    EXPECT_FALSE(openDialog());
    EXPECT_EQ(await(std::move(second)), PaperSize::a4);

    // An odd stored value is nothing remembered: the question comes back.
    ASSERT_TRUE(store.setString(QStringLiteral("paperSize"), QStringLiteral("A4")));
    auto third = resolvePaperSize(&window, service);
    ASSERT_TRUE(openDialog());
    QTest::mouseClick(openDialog()->option(PaperSize::a5), Qt::LeftButton);
    EXPECT_EQ(await(std::move(third)), PaperSize::a5);
    EXPECT_EQ(stored(), QStringLiteral("a5"));
}

TEST_F(ResolvePaperSizeTest, AViewThatIsGoneOrHiddenGetsNoDialog)
{
    auto* gone = new QWidget(&window);
    gone->show();
    // QPointer turns null when its widget is deleted, so the call gets a null view and not a
    // dangling address.
    QPointer<QWidget> guard(gone);
    delete gone;
    EXPECT_EQ(await(resolvePaperSize(guard, service)), std::nullopt);

    QWidget hidden(&window);
    hidden.hide();
    EXPECT_EQ(await(resolvePaperSize(&hidden, service)), std::nullopt);
    EXPECT_FALSE(openDialog());
    EXPECT_FALSE(store.contains(QStringLiteral("paperSize")));
}

TEST_F(ResolvePaperSizeTest, OptionsStandA5AtTheStartSideInTheSheetsProportionAndTurnMintUnderThePointer)
{
    for (Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        window.setLayoutDirection(direction);
        // Opens the dialog without the service, so nothing is remembered between the two
        // directions.
        auto shown = showPaperSizeDialog(&window);
        PaperSizeDialog* dialog = openDialog();
        ASSERT_TRUE(dialog);
        QApplication::processEvents();
        PaperOption* a5 = dialog->option(PaperSize::a5);
        PaperOption* a4 = dialog->option(PaperSize::a4);
        EXPECT_LE(dialog->width(), 400);
        EXPECT_EQ(a5->height(), a4->height());
        EXPECT_EQ(a5->width(), a4->width());
        if (direction == Qt::LeftToRight)
            EXPECT_LT(a5->x(), a4->x());
        else
            EXPECT_GT(a5->x(), a4->x());

        EXPECT_FALSE(a4->hovered());
        // The enter and leave events are sent by hand, so the result does not depend on where the
        // real pointer is.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(a4, &enter);
        EXPECT_TRUE(a4->hovered());
        const QImage shot = a4->grab().toImage();
        // Samples the middle of the top pixel row, the option's edge; the mask drops the alpha
        // byte, so 0xFF72C6A2 compares as 0x72C6A2.
        EXPECT_EQ(shot.pixelColor(a4->width() / 2, 0).rgb() & 0xFFFFFF, QColor(0x72C6A2).rgb() & 0xFFFFFF);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(a4, &leave);
        EXPECT_FALSE(a4->hovered());

        ResponsiveModal::current(&window)->dismiss();
        EXPECT_EQ(await(std::move(shown)), std::nullopt);
        QApplication::processEvents();
    }
}

} // namespace
} // namespace orv
