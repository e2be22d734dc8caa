#include "core/forms/day_picker.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

const QDate kToday(2026, 12, 16);

struct Look {
    const char* name;
    QLocale locale;
    Qt::LayoutDirection direction;
};

// The arrow keys keep their sense on the screen, Return picks the day, and
// nothing outside the bounds is ever picked.
TEST(DayPickerTest, KeysMoveTheDayAsTheScreenShowsItAndStopAtTheBounds)
{
    for (const Look& look : {Look{"en", QLocale(QLocale::English), Qt::LeftToRight},
                             Look{"ar", QLocale(QLocale::Arabic, QLocale::Iraq), Qt::RightToLeft}}) {
        DayPickerCard card(kToday.addDays(-30), kToday, kToday, kToday);
        card.setLocale(look.locale);
        card.setLayoutDirection(look.direction);
        QSignalSpy picked(&card, &DayPickerCard::picked);
        const bool rtl = look.direction == Qt::RightToLeft;
        // The earlier day stands toward the start: left in English, right in Arabic.
        EXPECT_EQ(card.dayRect(kToday.addDays(-1)).x() < card.dayRect(kToday).x(), !rtl) << look.name;
        QTest::keyClick(&card, rtl ? Qt::Key_Right : Qt::Key_Left);
        EXPECT_EQ(card.chosen(), kToday.addDays(-1)) << look.name;
        // Past the last bound nothing moves.
        QTest::keyClick(&card, Qt::Key_Down);
        QTest::keyClick(&card, Qt::Key_Down);
        EXPECT_EQ(card.chosen(), kToday) << look.name;
        QTest::keyClick(&card, Qt::Key_Return);
        ASSERT_EQ(picked.size(), 1) << look.name;
        EXPECT_EQ(picked.at(0).at(0).toDate(), kToday);
    }
}

TEST(DayPickerTest, AClickPicksADayInsideTheBoundsOnlyAndTheArrowsStopAtThem)
{
    DayPickerCard card(QDate(2026, 11, 20), kToday, kToday, kToday);
    card.resize(card.sizeHint());
    QSignalSpy picked(&card, &DayPickerCard::picked);
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.dayRect(QDate(2026, 12, 17)).center());
    EXPECT_TRUE(picked.isEmpty()) << "tomorrow is after the last bound";
    EXPECT_FALSE(card.canGoOn());
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.previousRect().center());
    EXPECT_EQ(card.shownMonth(), QDate(2026, 11, 1));
    EXPECT_FALSE(card.canGoBack());
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.dayRect(QDate(2026, 11, 19)).center());
    EXPECT_TRUE(picked.isEmpty()) << "before the first bound";
    QTest::mouseClick(&card, Qt::LeftButton, {}, card.dayRect(QDate(2026, 11, 24)).center());
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).toDate(), QDate(2026, 11, 24));
}

// The month in the language's digits, the week from the locale's first day.
TEST(DayPickerTest, ArabicShowsItsDigitsAndItsWeekFromSaturday)
{
    DayPickerCard card(kToday.addDays(-30), kToday, kToday, kToday);
    card.setLocale(QLocale(QLocale::Arabic, QLocale::Iraq));
    card.setLayoutDirection(Qt::RightToLeft);
    EXPECT_TRUE(card.title().contains(QStringLiteral("٢٠٢٦"))) << card.title().toStdString();
    // 12 December 2026 is a Saturday: the first column, at the right.
    const QRect saturday = card.dayRect(QDate(2026, 12, 12));
    const QRect friday = card.dayRect(QDate(2026, 12, 18));
    EXPECT_EQ(saturday.y(), friday.y());
    EXPECT_GT(saturday.x(), friday.x());
    EXPECT_GT(saturday.right(), card.sizeHint().width() - 60);
}

} // namespace
} // namespace orv
