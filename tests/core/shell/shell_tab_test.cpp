/*
 * Checks that each tab entry advances a shared counter and calls only that tab's listeners, and
 * that positions just outside the sidebar give no tab.
 */
#include "core/widgets/windows/shell_tab.h"

#include <gtest/gtest.h>

#include <memory>

namespace orv {
namespace {

TEST(ShellTabEnterTest, EveryEntryAdvancesTheCounterAndReachesOnlyItsTabsListeners)
{
    int paymentsEntries = 0;
    int queueEntries = 0;
    auto payments = std::make_unique<ShellTabEnterListener>(ShellTab::payments, [&] { ++paymentsEntries; });
    ShellTabEnterListener queue(ShellTab::queue, [&] { ++queueEntries; });

    // Other entries may have advanced the counter already, so the test counts from here.
    const int before = shellTabEnterSignal().value().counter;
    enterShellTab(ShellTab::payments);
    enterShellTab(ShellTab::payments);
    EXPECT_EQ(paymentsEntries, 2);
    EXPECT_EQ(queueEntries, 0);
    EXPECT_EQ(shellTabEnterSignal().value(), (ShellTabEnter{ShellTab::payments, before + 2}));

    // Destroying the listener unsubscribes it: the third payments entry leaves its count at 2.
    payments.reset();
    enterShellTab(ShellTab::payments);
    enterShellTab(ShellTab::queue);
    EXPECT_EQ(paymentsEntries, 2);
    EXPECT_EQ(queueEntries, 1);
}

TEST(ShellTabEnterTest, ATabIsFoundOnlyAtItsSidebarPosition)
{
    EXPECT_EQ(shellTabAt(0), ShellTab::queue);
    EXPECT_EQ(shellTabAt(5), ShellTab::settings);
    EXPECT_EQ(shellTabAt(6), std::nullopt);
    EXPECT_EQ(shellTabAt(-1), std::nullopt);
}

} // namespace
} // namespace orv
