/*
 * Checks groupFilter on hand-made case lists, so no result depends on the tests registered in the
 * running executable. The first two tests compare the exact filter text, including the order of
 * its patterns, which follows the order of the cases. The last compares the exact error messages.
 */
#include "support/test_groups.h"

#include <gtest/gtest.h>

namespace orv::test {
namespace {

// Two files share core_db_test, so a group has to gather cases from more than one source file.
const std::vector<GroupFile> kFiles{
    {"core_db_test", "tests/core/db/database_test.cpp"},
    {"core_db_test", "tests/core/db/migration_test.cpp"},
    {"core_live_test", "tests/core/live/live_test.cpp"},
};

TEST(TestGroups, AGroupRunsExactlyTheCasesOfItsFiles)
{
    // The compiler may have seen the path absolute, relative or with Windows separators.
    const std::vector<TestCase> cases{
        {"Database.Opens", "/work/checkout/tests/core/db/database_test.cpp"},
        {"Migration.Steps", "../../tests/core/db/migration_test.cpp"},
        {"Live.Gate", "C:\\src\\tests\\core\\live\\live_test.cpp"},
        {"Live.Close", "tests/core/live/live_test.cpp"},
        // One suite over two groups: only the group's own case is named.
        {"Shared.InDb", "tests/core/db/database_test.cpp"},
        {"Shared.InLive", "tests/core/live/live_test.cpp"},
    };
    // Shared has two cases and one is in this group, so it is named alone, while Database and
    // Migration are selected whole. An error result would compare unequal to the text and fail
    // here too.
    EXPECT_EQ(groupFilter(cases, kFiles, "core_db_test", "*"), "Database.*:Migration.*:Shared.InDb");
    // An empty user filter selects the same as "*".
    EXPECT_EQ(groupFilter(cases, kFiles, "core_live_test", ""), "Live.*:Shared.InLive");
}

TEST(TestGroups, TheUsersFilterNarrowsTheGroupAsGtestReadsIt)
{
    const std::vector<TestCase> cases{
        {"Live.Gate", "tests/core/live/live_test.cpp"},
        {"Live.Close", "tests/core/live/live_test.cpp"},
        {"Live.CloseTwice", "tests/core/live/live_test.cpp"},
        {"Database.Opens", "tests/core/db/database_test.cpp"},
    };
    // Each row is the user's filter and the result for core_live_test. In
    // "Live.*-*Twice:Live.Gate" both patterns after '-' exclude, which leaves Live.Close, one of
    // three and so named in full. Database.Opens is in another group, so asking for it adds
    // nothing, and alone it gives "-*".
    const std::vector<std::pair<const char*, const char*>> rows{
        {"Live.Gate", "Live.Gate"},
        {"Live.Clos?", "Live.Close"},
        {"*Close*", "Live.Close:Live.CloseTwice"},
        {"-Live.Gate", "Live.Close:Live.CloseTwice"},
        {"Live.*-*Twice:Live.Gate", "Live.Close"},
        {"Database.*:Live.Gate", "Live.Gate"},
        {"Live.*", "Live.*"},
        {"Database.*", "-*"},
    };
    for (const auto& [user, expected] : rows)
        EXPECT_EQ(groupFilter(cases, kFiles, "core_live_test", user), expected) << user;
}

TEST(TestGroups, WhatWouldLeaveCasesUnrunIsAnError)
{
    struct Row {
        const char* what;
        std::vector<TestCase> cases;
        const char* group;
        const char* error;
    };
    // Each row's other inputs are valid, so only the named condition can cause the error. The
    // unknown group is reported before any case is looked at, and the clash of names when its
    // second case is reached, with the first owner named first.
    const std::vector<Row> rows{
        {"unknown group", {{"Live.Gate", "tests/core/live/live_test.cpp"}}, "core_lve_test",
         "no test group named core_lve_test"},
        {"a file of no group",
         {{"Live.Gate", "tests/core/live/live_test.cpp"}, {"Old.Case", "tests/core/live/old_test.cpp"}},
         "core_live_test", "Old.Case (tests/core/live/old_test.cpp) belongs to no test group"},
        {"a longer file name is another file",
         {{"Live.Gate", "tests/core/live/live_test.cpp"}, {"Fresh.Case", "tests/core/live/fresh_live_test.cpp"}},
         "core_live_test", "Fresh.Case (tests/core/live/fresh_live_test.cpp) belongs to no test group"},
        {"one name in two groups",
         {{"Same.Name", "tests/core/db/database_test.cpp"}, {"Same.Name", "tests/core/live/live_test.cpp"}},
         "core_db_test", "Same.Name is defined in the groups core_db_test and core_live_test"},
        {"a group without cases", {{"Live.Gate", "tests/core/live/live_test.cpp"}}, "core_db_test",
         "the test group core_db_test has no test"},
    };
    for (const auto& row : rows) {
        const auto filter = groupFilter(row.cases, kFiles, row.group, "*");
        // Stops the test here, since error() may only be read when there is no value.
        ASSERT_FALSE(filter.has_value()) << row.what;
        EXPECT_EQ(filter.error(), row.error) << row.what;
    }
}

} // namespace
} // namespace orv::test
