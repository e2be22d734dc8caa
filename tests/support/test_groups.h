#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

// The test groups of one test executable: CTest runs each group on its own
// ("--orv_group=<name>"), so a group's cases are told apart by their source file.
namespace orv::test {

struct GroupFile {
    const char* group;
    const char* file; // from the checkout's root, e.g. "tests/core/db/database_test.cpp"
};

// Generated for each test executable by orv_test.
const std::vector<GroupFile>& groupFiles();

struct TestCase {
    std::string name; // "Suite.Name"
    std::string file; // as the compiler saw it: absolute or relative to the build folder
};

// The gtest filter that runs exactly the cases of `group` that `userFilter`
// (gtest's syntax; empty: every case) selects, with "Suite.*" for a suite
// selected whole. Fails when the group is unknown or has no case, or when a
// case belongs to no group or its name is taken by another group too: any of
// these would let cases go unrun.
std::expected<std::string, std::string> groupFilter(const std::vector<TestCase>& cases,
                                                    const std::vector<GroupFile>& files, std::string_view group,
                                                    std::string_view userFilter);

} // namespace orv::test
