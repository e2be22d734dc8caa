/*
 * Turns a group name and the user's gtest filter into one filter string, in two passes over the
 * registered cases. The first finds each case's group by its source path, stops with an error on a
 * case that fits no group or two, and marks the cases to run. The second counts cases per suite
 * and joins the marked ones into patterns with ':'. The wildcard helpers decide the user's filter
 * here, because the result replaces that filter.
 */
#include "test_groups.h"

#include <algorithm>
#include <map>
#include <set>

namespace orv::test {
namespace {

bool sameSource(std::string compiled, std::string_view fromRoot)
{
    std::replace(compiled.begin(), compiled.end(), '\\', '/');
    if (!compiled.ends_with(fromRoot))
        return false;
    // The match must begin at a folder boundary: "/work/mytests/a.cpp" ends with "tests/a.cpp",
    // but the character before it is 'y', so it is another file. Testing for 0 first keeps the
    // index in range.
    const auto rest = compiled.size() - fromRoot.size();
    return rest == 0 || compiled[rest - 1] == '/';
}

const char* groupOf(const TestCase& testCase, const std::vector<GroupFile>& files)
{
    for (const auto& file : files) {
        if (sameSource(testCase.file, file.file))
            return file.group;
    }
    return nullptr;
}

std::string suiteOf(const std::string& name)
{
    return name.substr(0, name.find('.'));
}

// gtest's wildcards: '*' any text, '?' one character.
bool matchesPattern(std::string_view name, std::string_view pattern)
{
    // starP is the last '*' met and starN the place in the name where the text it covers ends.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last '*' takes one more character and matching resumes after it.
            // With "*ab" on "aab", 'b' fails against the second 'a', so '*' takes the first 'a'
            // and "ab" then fits.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool matchesAny(std::string_view name, std::string_view patterns)
{
    while (true) {
        const auto end = patterns.find(':');
        if (matchesPattern(name, patterns.substr(0, end)))
            return true;
        if (end == std::string_view::npos)
            return false;
        patterns.remove_prefix(end + 1);
    }
}

// gtest's filter: positive patterns, then after '-' the negative ones.
bool matchesFilter(std::string_view name, std::string_view filter)
{
    const auto dash = filter.find('-');
    std::string_view positive = filter.substr(0, dash);
    // With no positive part, as in "" or "-Live.Gate", every name is a candidate.
    if (positive.empty())
        positive = "*";
    if (!matchesAny(name, positive))
        return false;
    return dash == std::string_view::npos || !matchesAny(name, filter.substr(dash + 1));
}

} // namespace

std::expected<std::string, std::string> groupFilter(const std::vector<TestCase>& cases,
                                                    const std::vector<GroupFile>& files, std::string_view group,
                                                    std::string_view userFilter)
{
    const bool known = std::any_of(files.begin(), files.end(),
                                   [&](const GroupFile& file) { return group == file.group; });
    if (!known)
        return std::unexpected("no test group named " + std::string(group));
    std::map<std::string, std::string> groupByName;
    std::vector<bool> selected;
    bool any = false;
    for (const auto& testCase : cases) {
        const char* owner = groupOf(testCase, files);
        if (owner == nullptr)
            return std::unexpected(testCase.name + " (" + testCase.file + ") belongs to no test group");
        // The first owner of a name stays in the map. A gtest filter sees only names, so it could
        // not tell two groups' cases apart; a repeat within one group passes.
        const auto [it, fresh] = groupByName.emplace(testCase.name, owner);
        if (!fresh && it->second != owner)
            return std::unexpected(testCase.name + " is defined in the groups " + it->second + " and " + owner);
        // Counted before the user's filter applies, so a filter that excludes the whole group is
        // no error.
        any = any || group == owner;
        selected.push_back(group == owner && matchesFilter(testCase.name, userFilter));
    }
    if (!any)
        return std::unexpected("the test group " + std::string(group) + " has no test");

    // A suite whose every case runs is one pattern: the filter stays short
    // (gtest prints it) however many cases the executable holds.
    std::map<std::string, std::pair<int, int>> suites; // suite -> (cases, selected)
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto& [all, chosen] = suites[suiteOf(cases[i].name)];
        ++all;
        chosen += selected[i] ? 1 : 0;
    }
    std::string filter;
    std::set<std::string> written;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!selected[i])
            continue;
        const std::string suite = suiteOf(cases[i].name);
        const auto [all, chosen] = suites[suite];
        // The count covers the suite's cases in all groups, so "Suite.*" can't pull in another
        // group's case.
        std::string pattern = all == chosen ? suite + ".*" : cases[i].name;
        // Later cases of a suite written whole give the same pattern again and are skipped.
        if (!written.insert(pattern).second)
            continue;
        if (!filter.empty())
            filter += ':';
        filter += pattern;
    }
    // Nothing selected: a filter that matches no case.
    return filter.empty() ? std::string("-*") : filter;
}

} // namespace orv::test
