#include "bundled_fonts.h"
#include "test_groups.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Takes "--orv_group=<name>" out of the arguments; empty when absent.
std::string takeGroup(int& argc, char** argv)
{
    static constexpr std::string_view prefix = "--orv_group=";
    std::string group;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i > 0 && arg.starts_with(prefix))
            group = arg.substr(prefix.size());
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return group;
}

std::vector<orv::test::TestCase> registeredCases()
{
    std::vector<orv::test::TestCase> cases;
    const auto* unit = ::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit->total_test_suite_count(); ++s) {
        const auto* suite = unit->GetTestSuite(s);
        for (int t = 0; t < suite->total_test_count(); ++t) {
            const auto* info = suite->GetTestInfo(t);
            cases.push_back({std::string(info->test_suite_name()) + '.' + info->name(), info->file()});
        }
    }
    return cases;
}

} // namespace

// Every test binary gets one application object, so widgets, timers and
// event loops work; the platform is offscreen (set by CTest or the caller).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::string group = takeGroup(argc, argv);
    QApplication app(argc, argv);
    // Text is measured in the fonts the client ships, registered first as the
    // client's theme does: with the system's fonts a layout check would judge
    // other widths than the users see.
    if (!orv::test::loadBundledFonts()) {
        std::fprintf(stderr, "the bundled fonts did not load\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (!group.empty()) {
        const auto filter = orv::test::groupFilter(registeredCases(), orv::test::groupFiles(), group,
                                                   GTEST_FLAG_GET(filter));
        if (!filter) {
            std::fprintf(stderr, "%s\n", filter.error().c_str());
            return 1;
        }
        GTEST_FLAG_SET(filter, *filter);
        // As when each group was a program of its own: its own settings and data folders.
        QCoreApplication::setApplicationName(QString::fromStdString(group));
    }
    return RUN_ALL_TESTS();
}
