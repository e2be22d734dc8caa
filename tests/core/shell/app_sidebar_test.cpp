/*
 * Drives the whole shell, sidebar and page stack together, with simulated clicks and checks what
 * is shown and which callbacks ran. ShellHarness supplies the fake pages and callbacks, and the
 * tests read its counters. The fixture turns animations off, so a collapse takes effect at once
 * unless a test turns them on again. The tab entry signal exists apart from any shell, so tests
 * compare it with a reading taken earlier and not with a fixed count.
 */
#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "core/widgets/windows/app_sidebar.h"
#include "core/widgets/windows/sidebar_parts.h"
#include "core/shell/shell_harness.h"
#include "support/accessibility_sweep.h"

#include <QAccessible>
#include <QImage>
#include <QStackedWidget>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace orv {
namespace {

using sidebar_detail::SidebarNavTile;
using test::flushDeletes;
using test::ShellHarness;

// Clicks the centre of the widget in its own coordinates. QTest sends the press and release
// directly, so handlers connected directly have run when this returns.
void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }

class ShellTest : public ::testing::Test {
protected:
    // Motion is a global switch, so TearDown sets it back whatever a test did with it.
    void SetUp() override { Motion::setEnabled(false); }
    void TearDown() override { Motion::setEnabled(true); }

    void tapTab(int index) { tap(shell->sidebar()->tabTile(index)); }
    // Gives the active flag of the six tiles in tab order. All false is a valid answer: it is the
    // state while the notifications panel is open.
    std::vector<bool> activeTiles() const
    {
        std::vector<bool> out;
        for (int i = 0; i < 6; ++i)
            out.push_back(shell->sidebar()->tabTile(i)->isActive());
        return out;
    }

    // Declared before the shell so that it is destroyed after it. The shell's callbacks and
    // observables point into the harness.
    ShellHarness h;
    std::unique_ptr<AppSidebarV2> shell;
};

TEST_F(ShellTest, CreationBuildsEveryPageShowsQueueAndSendsNoTabEntry)
{
    // Read before the shell exists. Showing the queue page at creation must leave this value
    // unchanged, so the first page does not count as an entry.
    const ShellTabEnter before = shellTabEnterSignal().value();
    int paymentsEntries = 0;
    ShellTabEnterListener payments(ShellTab::payments, [&] { ++paymentsEntries; });
    shell = h.make();

    // All six pages are built once up front, although only the queue page is visible.
    EXPECT_EQ(h.pagesCreated, (std::array<int, 6>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(h.clinicalRefreshes, 1);
    EXPECT_EQ(shell->pageStack()->currentWidget(), shell->page(ShellTab::queue));
    EXPECT_TRUE(shell->page(ShellTab::queue)->isVisible());
    EXPECT_FALSE(shell->page(ShellTab::payments)->isVisible());
    EXPECT_EQ(activeTiles(), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_FALSE(shell->isCollapsed());
    EXPECT_EQ(shell->sidebar()->width(), AppSidebar::expandedWidth);
    EXPECT_EQ(shellTabEnterSignal().value(), before);

    // The listener was registered before the shell was made and still hears the entry.
    tapTab(3);
    EXPECT_EQ(paymentsEntries, 1);
    EXPECT_EQ(shell->pageStack()->currentWidget(), shell->page(ShellTab::payments));
}

TEST_F(ShellTest, ChoosingTheSelectedTabAgainStillCountsAsAnEntry)
{
    shell = h.make();
    int paymentsEntries = 0;
    ShellTabEnterListener payments(ShellTab::payments, [&] { ++paymentsEntries; });
    // The second tap changes no page but still advances the counter, so two taps end at counter +
    // 2.
    const int counter = shellTabEnterSignal().value().counter;
    tapTab(3);
    tapTab(3);
    EXPECT_EQ(paymentsEntries, 2);
    EXPECT_EQ(shellTabEnterSignal().value(), (ShellTabEnter{ShellTab::payments, counter + 2}));
    EXPECT_EQ(shell->selectedIndex(), 3);
}

TEST_F(ShellTest, ThePatientsPageIsResetWhenEnteredLeftOrChosenAgain)
{
    struct Case {
        std::vector<int> taps;
        int resets;
    };
    const std::vector<Case> cases = {
        {{1}, 0},       // queue to reservations
        {{2}, 1},       // entering patients
        {{2, 2}, 2},    // chosen again while selected
        {{2, 0}, 2},    // leaving for queue
        {{2, 4, 1}, 2}, // only the step out of patients counts
        {{3, 3, 5}, 0},
    };
    for (const Case& c : cases) {
        // A fresh harness and shell for each case, so the count starts at zero and the queue tab
        // is selected.
        ShellHarness local;
        auto s = local.make();
        for (int i : c.taps)
            tap(s->sidebar()->tabTile(i));
        EXPECT_EQ(local.patientsResets, c.resets) << "taps " << ::testing::PrintToString(c.taps);
    }
}

TEST_F(ShellTest, NotificationsPanelOpensOverThePagesAndClosesOnlyThroughATab)
{
    shell = h.make();
    tapTab(1);
    ASSERT_TRUE(h.bell);
    // The harness appends the settings each time a bell is built, so back() describes the newest
    // one.
    EXPECT_FALSE(h.bells.back().active);

    tap(h.bell);
    EXPECT_TRUE(shell->notificationsOpen());
    ASSERT_TRUE(shell->notificationsPanel());
    EXPECT_TRUE(shell->notificationsPanel()->isVisible());
    // The panel takes exactly the rectangle of the page stack and leaves the sidebar free to
    // click.
    EXPECT_EQ(shell->notificationsPanel()->geometry(), shell->pageStack()->geometry());
    // No tile is active while the panel is open, yet the selected index stays 1, so the shell
    // still knows which page lies underneath.
    EXPECT_EQ(activeTiles(), std::vector<bool>(6, false));
    EXPECT_TRUE(h.bells.back().active);
    EXPECT_EQ(shell->selectedIndex(), 1);

    // The bell again keeps the same panel open.
    flushDeletes();
    tap(h.bell);
    EXPECT_TRUE(shell->notificationsOpen());
    EXPECT_EQ(h.panelsBuilt, 1);

    tapTab(4);
    // A widget released with deleteLater stays a child until its deferred delete is delivered.
    // Without this step findChild could still see the old panel.
    flushDeletes();
    EXPECT_FALSE(shell->notificationsOpen());
    EXPECT_EQ(shell->notificationsPanel(), nullptr);
    EXPECT_EQ(shell->findChild<QWidget*>(QStringLiteral("notificationsPanel")), nullptr);
    EXPECT_EQ(shell->pageStack()->currentWidget(), shell->page(ShellTab::conversations));
    EXPECT_FALSE(h.bells.back().active);

    // An opened toast opens it too; the selected tab closes it again.
    h.notificationOpen.set(1);
    EXPECT_TRUE(shell->notificationsOpen());
    EXPECT_EQ(h.panelsBuilt, 2);
    tapTab(4);
    EXPECT_FALSE(shell->notificationsOpen());
    EXPECT_EQ(shell->selectedIndex(), 4);
}

TEST_F(ShellTest, AToastOpenedAfterTheShellEndedChangesNothing)
{
    shell = h.make();
    shell.reset();
    // The observable belongs to the harness and outlives the shell. A subscription left behind
    // would call into a destroyed object here, and a panel might be built.
    h.notificationOpen.set(7);
    EXPECT_EQ(h.panelsBuilt, 0);
}

TEST_F(ShellTest, TheLayoutIsCompactBelow156PxWhateverTheTarget)
{
    shell = h.make();
    AppSidebar* bar = shell->sidebar();
    SidebarNavTile* queue = bar->tabTile(0);
    // The widths are set directly, with no collapse requested, so only the actual width can
    // decide. 156 is still full and 155 is compact. 200 comes after 64 to check the way back to
    // the full layout.
    for (int width : {248, 156, 155, 64, 200}) {
        bar->setFixedWidth(width);
        const bool compact = width < 156;
        EXPECT_EQ(bar->isCompact(), compact) << width;
        EXPECT_EQ(queue->isCompact(), compact) << width;
        // The tooltip carries the label only in the compact layout and is empty in the full one.
        EXPECT_EQ(queue->toolTip(), compact ? QStringLiteral("Queue") : QString()) << width;
        EXPECT_EQ(bar->profileRow()->box()->toolTip(), compact ? QStringLiteral("Switch Clinic") : QString());
        EXPECT_EQ(bar->logoHead()->collapseButton()->pointsRight(), compact) << width;
        EXPECT_EQ(h.bells.back().compact, compact) << width;
    }
}

TEST_F(ShellTest, CollapsingAnimatesTheWidthAndTheLayoutSwitchesAtTheThreshold)
{
    shell = h.make();
    // Turned on only after the shell is built, so the collapse is the first change made with
    // animations enabled.
    Motion::setEnabled(true);
    AppSidebar* bar = shell->sidebar();
    tap(bar->logoHead()->collapseButton());
    // The collapsed state flips at once, while the width still has to travel. That is why the
    // layout below is compared with the width and not with this flag.
    EXPECT_TRUE(shell->isCollapsed());
    QVariantAnimation* anim = bar->widthAnimation();
    ASSERT_EQ(anim->state(), QAbstractAnimation::Running);
    // Paused so that the loop can set the time by hand and the result does not depend on how fast
    // the test runs.
    anim->pause();
    bool sawFull = false;
    bool sawCompact = false;
    // Samples the animation every 10 ms. Both flags must end up true, otherwise the run never
    // crossed the threshold and the comparisons would prove little.
    for (int t = 0; t <= AppSidebar::widthAnimationMs; t += 10) {
        anim->setCurrentTime(t);
        const int w = bar->width();
        EXPECT_EQ(bar->isCompact(), w < 156) << "t=" << t << " w=" << w;
        EXPECT_EQ(bar->logoHead()->collapseButton()->pointsRight(), w < 156) << "t=" << t;
        (w < 156 ? sawCompact : sawFull) = true;
    }
    // Stopping keeps the last value the animation set, so the width checked below is the one from
    // the final sample.
    anim->stop();
    EXPECT_TRUE(sawFull && sawCompact);
    EXPECT_EQ(bar->width(), AppSidebar::collapsedWidth);

    // The logo toggles it back.
    Motion::setEnabled(false);
    tap(bar->logoHead()->logoHost());
    EXPECT_FALSE(shell->isCollapsed());
    EXPECT_EQ(bar->width(), AppSidebar::expandedWidth);
    EXPECT_FALSE(bar->isCompact());
}

TEST_F(ShellTest, InArabicTheSidebarStandsOnTheRightWithItsBorderOnTheLeft)
{
    shell = h.make(Qt::RightToLeft, QLocale(QLocale::Arabic));
    AppSidebar* bar = shell->sidebar();
    // QRect::right() is left + width - 1, so a bar flush with the right edge ends at the shell's
    // width minus one.
    EXPECT_EQ(bar->geometry().right(), shell->width() - 1);
    EXPECT_LT(shell->pageStack()->mapTo(shell.get(), QPoint(0, 0)).x(), bar->x());
    EXPECT_EQ(bar->tabTile(0)->entry().label, QStringLiteral("الطابور"));
    EXPECT_EQ(bar->tabTile(4)->entry().label, QStringLiteral("واتساب"));

    // Samples two pixels at mid height. The leftmost has the border colour and the rightmost the
    // plain background, so the border is on the side facing the pages.
    const QImage image = bar->grab().toImage();
    const Qv2Palette light(false);
    EXPECT_EQ(image.pixelColor(0, image.height() / 2), light.border());
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() / 2), light.sidebarBg());

    // Mirrored chevrons: full layout points right, compact left.
    EXPECT_TRUE(bar->logoHead()->collapseButton()->pointsRight());
    tap(bar->logoHead()->collapseButton());
    EXPECT_FALSE(bar->logoHead()->collapseButton()->pointsRight());
}

// A screen reader finds every control of the rail, laid out in full or
// compact, in both languages: its rows are tabs named by their pages, the
// compact ones by their tooltips.
TEST_F(ShellTest, EveryRailControlIsFoundInFullAndCompactLayoutsInBothLanguages)
{
    for (const bool arabic : {false, true}) {
        const QLocale locale(arabic ? QLocale::Arabic : QLocale::English);
        // The new shell is built before the assignment destroys the previous one, so in the second
        // round two shells briefly share the harness.
        shell = h.make(arabic ? Qt::RightToLeft : Qt::LeftToRight, locale);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.get()));
        AppSidebar* bar = shell->sidebar();
        for (const bool compact : {false, true}) {
            // The collapse click comes only in the second round, so each language is checked in
            // the full layout first.
            if (compact) {
                tap(bar->logoHead()->collapseButton());
                ASSERT_TRUE(test::pumpUntil([&] { return bar->isCompact(); }));
            }
            const QString where = locale.name() + (compact ? QStringLiteral(", compact") : QStringLiteral(", full"));
            test::expectEveryControlFound(*shell, where);
            QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(bar->tabTile(0));
            EXPECT_EQ(tab->role(), QAccessible::PageTab) << where.toStdString();
            EXPECT_EQ(tab->text(QAccessible::Name), bar->tabTile(0)->entry().label) << where.toStdString();
        }
    }
}

TEST_F(ShellTest, TogglingTheThemeRestylesThePagesWithoutRebuildingThem)
{
    shell = h.make();
    tapTab(3);
    // The page pointers are kept from before the toggle, so a page that was rebuilt would show up
    // as a different address.
    std::array<QWidget*, 6> pages{};
    for (ShellTab tab : allShellTabs)
        pages[std::size_t(shellTabIndex(tab))] = shell->page(tab);
    SidebarNavTile* theme = shell->sidebar()->themeTile();
    EXPECT_EQ(theme->entry().label, QStringLiteral("Dark mode"));
    EXPECT_EQ(theme->entry().icon, QStringLiteral("moon"));

    tap(theme);
    EXPECT_EQ(h.themeToggles, 1);
    EXPECT_TRUE(shell->isDark());
    for (ShellTab tab : allShellTabs)
        EXPECT_EQ(shell->page(tab), pages[std::size_t(shellTabIndex(tab))]);
    EXPECT_EQ(h.pagesCreated, (std::array<int, 6>{1, 1, 1, 1, 1, 1}));
    // Only the first four harness pages have a setDark callback, so six pages give four calls, in
    // tab order.
    ASSERT_EQ(h.darkHandedTo.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(h.darkHandedTo[i], std::make_pair(pages[i], true));
    EXPECT_EQ(shell->selectedIndex(), 3);
    EXPECT_EQ(shell->pageStack()->currentWidget(), pages[3]);
    // The tile names the mode a tap would switch to, so it reads "Light mode" while the shell is
    // dark. It is an action and not a page, so it does not become active.
    EXPECT_EQ(theme->entry().label, QStringLiteral("Light mode"));
    EXPECT_EQ(theme->entry().icon, QStringLiteral("sun"));
    EXPECT_FALSE(theme->isActive());
    // Comparing with a dark palette built here shows that the selected tile took the new colours
    // as well.
    EXPECT_EQ(shell->sidebar()->tabTile(3)->fillColor(), Qv2Palette(true).navActiveBg());
    EXPECT_EQ(shell->sidebar()->tabTile(3)->contentColor(), Qv2Palette(true).navActiveText());
    EXPECT_TRUE(h.bells.back().dark);
}

TEST_F(ShellTest, TheClinicRowSwitchesClinic)
{
    shell = h.make();
    tap(shell->sidebar()->profileRow()->box());
    EXPECT_EQ(h.clinicSwitches, 1);
}

} // namespace
} // namespace orv
