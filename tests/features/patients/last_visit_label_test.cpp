// The relative text of a last visit, by whole calendar days, in both
// languages and their plural forms.
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "features/patients/presentation/widgets/last_visit_label.h"
#include "support/scoped_time_zone.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(LastVisitRelativeLabel, CountsCalendarDaysIntoTheLanguagesForms)
{
    // A fixed day is passed in, so the results do not depend on the date of the run.
    const QDate today(2026, 6, 15);
    struct Case {
        QDateTime when;
        QString en;
        QString ar;
    };
    // Noon by default, and a negative count gives a day ahead: -3 is 18 June, which the table
    // expects to read as "Today".
    const auto daysAgo = [&](int n, QTime at = QTime(12, 0)) { return QDateTime(today.addDays(-n), at); };
    // The rows sit at the edges of each unit and fit whole division: 13 / 7 gives 1 week, 29 / 7
    // gives 4, 364 / 30 gives 12 months and 800 / 365 gives 2 years. In Arabic, one and two weeks,
    // months or years are single words without a digit, while 2 days keeps its digit.
    const Case cases[] = {
        {daysAgo(0, QTime(0, 1)), QStringLiteral("Today"), QStringLiteral("اليوم")},
        {daysAgo(-3), QStringLiteral("Today"), QStringLiteral("اليوم")},
        {daysAgo(1, QTime(23, 59)), QStringLiteral("Yesterday"), QStringLiteral("أمس")},
        {daysAgo(2), QStringLiteral("2 days ago"), QStringLiteral("قبل 2 أيام")},
        {daysAgo(6), QStringLiteral("6 days ago"), QStringLiteral("قبل 6 أيام")},
        {daysAgo(7), QStringLiteral("1 week ago"), QStringLiteral("قبل أسبوع")},
        {daysAgo(13), QStringLiteral("1 week ago"), QStringLiteral("قبل أسبوع")},
        {daysAgo(14), QStringLiteral("2 weeks ago"), QStringLiteral("قبل أسبوعين")},
        {daysAgo(21), QStringLiteral("3 weeks ago"), QStringLiteral("قبل 3 أسابيع")},
        {daysAgo(29), QStringLiteral("4 weeks ago"), QStringLiteral("قبل 4 أسابيع")},
        {daysAgo(30), QStringLiteral("1 month ago"), QStringLiteral("قبل شهر")},
        {daysAgo(60), QStringLiteral("2 months ago"), QStringLiteral("قبل شهرين")},
        {daysAgo(364), QStringLiteral("12 months ago"), QStringLiteral("قبل 12 أشهر")},
        {daysAgo(365), QStringLiteral("1 year ago"), QStringLiteral("قبل سنة")},
        {daysAgo(800), QStringLiteral("2 years ago"), QStringLiteral("قبل سنتين")},
        {daysAgo(365 * 11), QStringLiteral("11 years ago"), QStringLiteral("قبل 11 سنوات")},
    };
    const auto& en = AppLocalizations::of(QLocale(QLocale::English));
    const auto& ar = AppLocalizations::of(QLocale(QLocale::Arabic));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(lastVisitRelativeLabel(en, c.when, today), c.en);
        EXPECT_EQ(lastVisitRelativeLabel(ar, c.when, today), c.ar);
    }
    // The label itself carries Western digits; the separate localizing step turns 3 into ٣ and
    // puts a left-to-right mark at each end.
    EXPECT_EQ(StringLocalization::toLocalized(lastVisitRelativeLabel(ar, daysAgo(21), today), QLocale(QLocale::Arabic)),
              QStringLiteral("\u200eقبل ٣ أسابيع\u200e"));
}

TEST(LastVisitRelativeLabel, AServiceTimeCountsByItsLocalDay)
{
    // 22:30 UTC on the 14th is 01:30 on the 15th in Baghdad.
    const test::ScopedTimeZone baghdad("Asia/Baghdad");
    const auto& en = AppLocalizations::of(QLocale(QLocale::English));
    const QDate today(2026, 6, 15);
    // Both times fall on the 14th in UTC, so counting by the UTC date would give "Yesterday"
    // twice.
    EXPECT_EQ(lastVisitRelativeLabel(en, QDateTime(QDate(2026, 6, 14), QTime(22, 30), Qt::UTC), today),
              QStringLiteral("Today"));
    // 20:30 UTC is 23:30 in Baghdad, still the 14th there.
    EXPECT_EQ(lastVisitRelativeLabel(en, QDateTime(QDate(2026, 6, 14), QTime(20, 30), Qt::UTC), today),
              QStringLiteral("Yesterday"));
}

} // namespace
} // namespace orv
