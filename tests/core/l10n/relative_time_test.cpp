/*
 * Checks the short age texts of formatRelativeTime in English and Arabic. The current time is
 * passed in, so nothing depends on the clock. Below one minute the text is "Just now", then whole
 * minutes, hours and days are shown, and from seven days on a date.
 */
#include "core/l10n/app_localizations.h"
#include "core/l10n/relative_time.h"

#include <gtest/gtest.h>

using namespace orv;

namespace {

const QLocale kEnglish(QLocale::English);
const QLocale kArabic(QLocale::Arabic);

// The text without the marks that keep Arabic digits in order.
QString plain(QString text)
{
    return text.remove(QChar(0x200E));
}

TEST(RelativeTimeTest, RelativeTimesCutTowardZeroInBothLanguages)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    // Partial units are cut, never rounded up: 3599 seconds are 59 minutes, and 167 hours are 6
    // days. A negative value lies in the future and also reads as just now.
    const struct {
        qint64 secondsAgo;
        const char* en;
        const char* ar;
    } cases[] = {
        {-300, "Just now", "الآن"},
        {59, "Just now", "الآن"},
        {60 * 60 - 1, "59m ago", "منذ ٥٩ د"},
        {60 * 60, "1h ago", "منذ ١ س"},
        {24 * 3600 - 1, "23h ago", "منذ ٢٣ س"},
        {(6 * 24 + 23) * 3600, "6d ago", "منذ ٦ ي"},
    };
    for (const auto& c : cases) {
        const QDateTime time = now.addSecs(-c.secondsAgo);
        EXPECT_EQ(formatRelativeTime(kEnglish, AppLocalizations::of(kEnglish), time, now),
                  QString::fromUtf8(c.en));
        EXPECT_EQ(plain(formatRelativeTime(kArabic, AppLocalizations::of(kArabic), time, now)),
                  QString::fromUtf8(c.ar))
            << c.en;
    }
    // From the seventh day on: the date.
    const QDateTime week = now.addDays(-7);
    EXPECT_EQ(formatRelativeTime(kEnglish, AppLocalizations::of(kEnglish), week, now), QStringLiteral("Mar 3"));
    const QString arabic = formatRelativeTime(kArabic, AppLocalizations::of(kArabic), week, now);
    // Only the digit is checked, as 10 March less seven days is the 3rd; month name and order are
    // left open.
    EXPECT_TRUE(plain(arabic).contains(QStringLiteral("٣"))) << arabic.toStdString();
    EXPECT_FALSE(arabic.contains(u'3'));
}

} // namespace
