/*
 * Checks the limits of three small helpers with tables of values: window width classes, typed
 * patient ages and the version text.
 */
#include "core/util/app_version.h"
#include "core/util/breakpoint.h"
#include "core/util/patient_age.h"

#include <QWidget>

#include <cmath>

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

TEST(Breakpoint, ClassifiesWindowWidths)
{
    // Each limit belongs to the wider class: 599.9 is still a phone, 600 is not. NaN compares
    // false with every limit and must land in the widest class.
    const std::vector<std::pair<double, Breakpoint>> cases{
        {0, Breakpoint::phone},           {599.9, Breakpoint::phone},
        {600, Breakpoint::tabletPortrait}, {839.9, Breakpoint::tabletPortrait},
        {840, Breakpoint::tabletLandscape}, {std::nan(""), Breakpoint::tabletLandscape},
    };
    for (const auto& [width, expected] : cases)
        EXPECT_EQ(breakpointOf(width), expected) << width;
    EXPECT_EQ(toString(Breakpoint::tabletPortrait), u"Breakpoint.tabletPortrait"_s);

    QWidget window;
    window.resize(700, 400);
    auto* child = new QWidget(&window);
    child->resize(100, 100);
    // The child is 100 wide, which alone would be a phone; the 700 of its window decides.
    EXPECT_EQ(breakpointOf(child), Breakpoint::tabletPortrait);
}

TEST(PatientAge, ParsesRoundsAndBoundsTypedAges)
{
    // Rounding comes before the range check: 0.5 becomes 1 and passes, 0.4 becomes 0 and fails,
    // 120.4 becomes 120 and passes, 120.5 becomes 121 and fails.
    const std::vector<std::pair<QString, std::optional<int>>> cases{
        {u"  35 "_s, 35},     {u"0.4"_s, std::nullopt}, {u"0.5"_s, 1},
        {u"120.4"_s, 120},    {u"120.5"_s, std::nullopt}, {u"abc"_s, std::nullopt},
        {u""_s, std::nullopt}, {u"-3"_s, std::nullopt},  {u"inf"_s, std::nullopt},
        {u"nan"_s, std::nullopt}, {u"1e2"_s, 100},
        // Arabic-Indic and Persian digits, bounded like ASCII ones.
        {u"\u0663\u0665"_s, 35}, {u" \u06F4\u06F2 "_s, 42}, {u"\u0661\u0662\u0661"_s, std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parsePatientAge(text), expected) << text.toStdString();
}

TEST(AppVersion, AppendsTheBuildNumberOnlyWhenThereIsOne)
{
    EXPECT_EQ(AppVersion::format(u"1.4.0"_s, u"12"_s), u"1.4.0+12"_s);
    EXPECT_EQ(AppVersion::format(u"1.4.0"_s, QString()), u"1.4.0"_s);
    EXPECT_EQ(AppVersion::load(), AppVersion::load());
    EXPECT_FALSE(AppVersion::load().isEmpty());
}

} // namespace
