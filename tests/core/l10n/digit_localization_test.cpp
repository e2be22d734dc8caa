/*
 * Checks how text, numbers, dates and times are written with Arabic-Indic digits for Arabic and
 * ASCII digits for English, and how both Arabic digit sets are read back. In Arabic, the text,
 * number and date-time formatters put a left-to-right mark on each side of the result, whereas
 * toLocalizedDate adds none. Expected strings spell digits and marks as escapes or through kLrm,
 * because differences between them are hard to see in an editor. The last test pins the time zone,
 * as its results depend on it.
 */
#include "core/l10n/digit_localization.h"
#include "support/local_day_edges.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

const QLocale kDigitLocalizationEn(QLocale::English);
const QLocale kDigitLocalizationAr(QLocale::Arabic);
// The left-to-right mark has no width, so two strings that look the same in a failure message may
// differ only by it.
const QString kLrm(QChar(0x200E));

TEST(DigitConversion, LatinizeAcceptsBothArabicDigitSets)
{
    EXPECT_EQ(latinizeDigits(u"\u06607\u06F9"), u"079");
    EXPECT_EQ(latinizeDigits(u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669"), u"0123456789");
    EXPECT_EQ(latinizeDigits(u"\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9"), u"0123456789");
    // Everything else stays, including marks and separators.
    EXPECT_EQ(latinizeDigits(u" \u200E\u0663-\u0664 x "), u" \u200E3-4 x ");
    EXPECT_EQ(latinizeDigits(u""), u"");
}

TEST(DigitConversion, ArabicizeConvertsOnlyAscii)
{
    EXPECT_EQ(arabicizeDigits(u"09:45"), u"\u0660\u0669:\u0664\u0665");
    EXPECT_EQ(arabicizeDigits(u"\u06F5a1"), u"\u06F5a\u0661"); // Persian stays Persian
    EXPECT_EQ(bidiIsolate(u"x"), kLrm + u"x" + kLrm);
}

TEST(StringLocalizationTest, LocalizedTextAndDates)
{
    EXPECT_EQ(StringLocalization::toLocalized(QStringLiteral("Room 12"), kDigitLocalizationEn), u"Room 12");
    // The marks enclose the whole text, not just its digits.
    EXPECT_EQ(StringLocalization::toLocalized(QStringLiteral("Room 12"), kDigitLocalizationAr), kLrm + u"Room \u0661\u0662" + kLrm);

    // For Arabic the parts between dashes are reversed and then the digits converted: 2024-05-07
    // becomes 07-05-2024. A lone year has nothing to swap.
    EXPECT_EQ(StringLocalization::toLocalizedDate(QStringLiteral("2024-05-07"), kDigitLocalizationAr),
              u"\u0660\u0667-\u0660\u0665-\u0662\u0660\u0662\u0664");
    EXPECT_EQ(StringLocalization::toLocalizedDate(QStringLiteral("2024"), kDigitLocalizationAr), u"\u0662\u0660\u0662\u0664");
    // The parts are not checked for being numbers; any dashed text is reversed.
    EXPECT_EQ(StringLocalization::toLocalizedDate(QStringLiteral("a-b"), kDigitLocalizationAr), u"b-a");
    EXPECT_EQ(StringLocalization::toLocalizedDate(QStringLiteral("not a date"), kDigitLocalizationEn), u"not a date");
}

TEST(StringLocalizationTest, ParsesAnyDigitSet)
{
    EXPECT_EQ(StringLocalization::toIntOrNull(u"\u0661\u0662"), 12);
    EXPECT_EQ(StringLocalization::toIntOrNull(u"-\u06F4"), -4);
    // The whole text must be a number; a valid start such as 12 is not enough, and empty text
    // gives no value instead of zero.
    EXPECT_EQ(StringLocalization::toIntOrNull(u"12a"), std::nullopt);
    EXPECT_EQ(StringLocalization::toIntOrNull(u""), std::nullopt);
    // The largest signed 64-bit value, to show that the full range is parsed.
    EXPECT_EQ(StringLocalization::toIntOrNull(u"9223372036854775807"), 9223372036854775807LL);
    EXPECT_EQ(StringLocalization::toDoubleOrNull(u"\u06F2.\u06F5"), 2.5);
    // Only a point separates decimals; a comma is refused, not read as a group separator.
    EXPECT_EQ(StringLocalization::toDoubleOrNull(u"2,5"), std::nullopt);
    EXPECT_EQ(StringLocalization::toLatinDigits(u"\u0660\u0669"), u"09");
}

TEST(NumLocalizationTest, EnglishDecimalPatternInBothLanguages)
{
    EXPECT_EQ(NumLocalization::toLocalized(1234567, kDigitLocalizationEn), u"1,234,567");
    // Arabic keeps the English grouping and its ASCII commas; only the digits change.
    EXPECT_EQ(NumLocalization::toLocalized(1234567, kDigitLocalizationAr),
              kLrm + u"\u0661,\u0662\u0663\u0664,\u0665\u0666\u0667" + kLrm);
    struct Case {
        double value;
        const char16_t* expected;
    };
    // At most three decimals are kept and trailing zeros dropped, so 0.12345 gives 0.123 and 2.0
    // gives 2. Rounding can carry into the whole part, as 1234.9999 gives 1,235, and -0.0001
    // rounds to zero without keeping its minus sign.
    const Case cases[] = {
        {0, u"0"}, {999, u"999"}, {1000, u"1,000"}, {-1234.5, u"-1,234.5"},
        {2.0, u"2"}, {0.12345, u"0.123"}, {1234.9999, u"1,235"}, {-0.0001, u"0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumLocalization::toLocalized(c.value, kDigitLocalizationEn), QStringView(c.expected)) << c.value;
    // This value does not fit in 32 bits, so it would be damaged by any narrowing on the way.
    EXPECT_EQ(NumLocalization::toLocalized(qint64(-9876543210), kDigitLocalizationEn), u"-9,876,543,210");
}

TEST(DateTimeLocalizationTest, PatternsInBothLanguages)
{
    const QDateTime t(QDate(2024, 5, 7), QTime(14, 5, 9));
    struct Case {
        const char16_t* pattern;
        const char16_t* english;
    };
    // Patterns with separators are followed literally, with quoted text such as 'at' copied as it
    // stands. yMMMd and MMMd name only the fields and leave order and punctuation to the language:
    // English gives May 7, 2024, while Arabic below puts the day first.
    const Case cases[] = {
        {u"d MMM yyyy", u"7 May 2024"},
        {u"d MMM", u"7 May"},
        {u"MMM d", u"May 7"},
        {u"d MMM \u2022 HH:mm", u"7 May \u2022 14:05"},
        {u"dd/MM/yyyy", u"07/05/2024"},
        {u"MMMM d, yyyy", u"May 7, 2024"},
        {u"EEE", u"Tue"},
        {u"yMMMd", u"May 7, 2024"},
        {u"MMMd", u"May 7"},
        {u"h:mm a", u"2:05 PM"},
        {u"'at' HH:mm:ss", u"at 14:05:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateTimeLocalization::toLocalized(t, kDigitLocalizationEn, c.pattern), QStringView(c.english)) << QString::fromUtf16(c.pattern).toStdString();

    // Taken from QLocale instead of a literal, because the spelling comes from Qt's locale data.
    const QString may = kDigitLocalizationAr.monthName(5, QLocale::ShortFormat);
    EXPECT_EQ(DateTimeLocalization::toLocalized(t, kDigitLocalizationAr, u"d MMM yyyy"),
              kLrm + u"\u0667 " + may + u" \u0662\u0660\u0662\u0664" + kLrm);
    EXPECT_EQ(DateTimeLocalization::toLocalized(t, kDigitLocalizationAr, u"yMMMd"),
              kLrm + u"\u0667 " + may + u" \u0662\u0660\u0662\u0664" + kLrm);
    // A plain date has no time of day, so time fields print midnight.
    EXPECT_EQ(DateTimeLocalization::toLocalized(t.date(), kDigitLocalizationAr, u"HH:mm"),
              kLrm + u"\u0660\u0660:\u0660\u0660" + kLrm);
}

TEST(DateTimeLocalizationTest, EveryTimeShowsTheLocalDayOfItsInstant)
{
    // Must be in place before any instant is converted to local time, and stays so for the whole
    // test.
    const test::ScopedTimeZone zone(test::kLocalDayZone);
    for (const auto& edge : test::localDayEdges()) {
        SCOPED_TRACE(edge.wire);
        const QDateTime instant = edge.instant();
        EXPECT_EQ(DateTimeLocalization::localDay(instant), edge.day);
        EXPECT_EQ(DateTimeLocalization::toLocalized(instant, kDigitLocalizationEn, u"yyyy-MM-dd"),
                  edge.day.toString(u"yyyy-MM-dd"));
        EXPECT_EQ(DateTimeLocalization::toLocalized(instant, kDigitLocalizationAr, u"yyyy-MM-dd"),
                  kLrm + arabicizeDigits(edge.day.toString(u"yyyy-MM-dd")) + kLrm);
    }
    // 01:00 at three hours ahead of UTC is 22:00 UTC on 31 December. Both spellings of this
    // instant must print as 1 Jan 01:00, so neither the offset nor the UTC day carried by the
    // value may leak into the text.
    const QDateTime offset(QDate(2024, 1, 1), QTime(1, 0), Qt::OffsetFromUTC, 3 * 3600);
    EXPECT_EQ(DateTimeLocalization::toLocalized(offset, kDigitLocalizationEn, u"d MMM HH:mm"), u"1 Jan 01:00");
    EXPECT_EQ(DateTimeLocalization::toLocalized(offset.toUTC(), kDigitLocalizationEn, u"d MMM HH:mm"), u"1 Jan 01:00");
}

} // namespace
} // namespace orv
