#include "core/forms/day_picker.h"

#include "core/theme/qv2_palette.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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


double dayPickerLuminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The ink over the card as the eye gets it.
QColor dayPickerOverCard(const QColor& ink, const QColor& card)
{
    const double a = ink.alphaF();
    return QColor::fromRgbF(float(ink.redF() * a + card.redF() * (1 - a)), float(ink.greenF() * a + card.greenF() * (1 - a)),
                            float(ink.blueF() * a + card.blueF() * (1 - a)));
}

double dayPickerContrast(const QColor& ink, const QColor& card)
{
    const double a = dayPickerLuminance(dayPickerOverCard(ink, card));
    const double b = dayPickerLuminance(card);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Friday and Saturday are the weekend in both languages, in a tone that
// reads on the card in either theme; a day past the bounds looks shut, the
// weekend's included, and takes no pick.
TEST(DayPickerTest, TheWeekendIsFridayAndSaturdayInAReadableToneAndDaysPastTheBoundsLookShut)
{
    for (const bool dark : {false, true}) {
        for (const Look& look : {Look{"en", QLocale(QLocale::English), Qt::LeftToRight},
                                 Look{"ar", QLocale(QLocale::Arabic, QLocale::Iraq), Qt::RightToLeft}}) {
            DayPickerCard card(kToday.addDays(-40), kToday, kToday.addDays(-3), kToday);
            card.setLocale(look.locale);
            card.setLayoutDirection(look.direction);
            QPalette palette = card.palette();
            palette.setColor(QPalette::Window, dark ? Qt::black : Qt::white);
            palette.setColor(QPalette::WindowText, dark ? Qt::white : Qt::black);
            card.setPalette(palette);
            const Qv2Palette pal(dark);
            const std::string name = std::string(look.name) + (dark ? " dark" : " light");
            // 7 to 13 December 2026 run from Monday to Sunday.
            for (int d = 7; d <= 13; ++d) {
                const QDate day(2026, 12, d);
                const bool weekend = d == 11 || d == 12;
                EXPECT_EQ(DayPickerCard::isWeekend(day), weekend) << d;
                if (day == kToday.addDays(-3))
                    continue; // the chosen day is drawn on the accent
                EXPECT_EQ(card.dayInk(day), weekend ? pal.pillAmber().fg : pal.text()) << name << " " << d;
                EXPECT_EQ(card.weekdayInk(day) == pal.pillAmber().fg, weekend) << name << " " << d;
                EXPECT_GE(dayPickerContrast(card.dayInk(day), pal.card()), 4.5) << name << " " << d;
            }
            // Tomorrow (a Thursday) and the Friday after it are past the last bound.
            for (const QDate shut : {kToday.addDays(1), kToday.addDays(2)}) {
                const QColor ink = card.dayInk(shut);
                EXPECT_NE(ink, pal.pillAmber().fg) << name;
                EXPECT_LT(dayPickerContrast(ink, pal.card()), 0.6 * dayPickerContrast(pal.text(), pal.card())) << name;
            }
        }
    }
}

TEST(DayPickerTest, TheCardStandsUnderItsChipAtTheStartEdgeAndTurnsWhereTheWindowEnds)
{
    const QSize cardSize(308, 330);
    const QRect area(12, 12, 1416, 876);
    const struct {
        const char* name;
        Qt::LayoutDirection direction;
        QRect chip;
        QRect expected;
    } cases[] = {
        {"ltr, start edge", Qt::LeftToRight, QRect(40, 30, 120, 34), QRect(40, 72, 308, 330)},
        {"rtl, start edge", Qt::RightToLeft, QRect(1280, 30, 120, 34), QRect(1092, 72, 308, 330)},
        // No room at the start side: the card's end meets the chip's end.
        {"ltr, at the right", Qt::LeftToRight, QRect(1300, 30, 120, 34), QRect(1112, 72, 308, 330)},
        {"rtl, at the left", Qt::RightToLeft, QRect(20, 30, 120, 34), QRect(20, 72, 308, 330)},
        // No room below: above the chip.
        {"ltr, at the bottom", Qt::LeftToRight, QRect(40, 800, 120, 34), QRect(40, 462, 308, 330)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dayPickerPlace(c.chip, cardSize, area, c.direction), c.expected) << c.name;
}

// The real picker over a window: under its chip on either side, Return picks
// the day, Escape and a click beside the card pick none, and the card leaves.
TEST(DayPickerTest, OpensOverItsWindowUnderTheChipAndEndsOnAPickEscapeOrAClickBeside)
{
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QWidget window;
        window.setLayoutDirection(direction);
        window.resize(1000, 700);
        QLabel chip(QStringLiteral("Today"), &window);
        chip.setGeometry(direction == Qt::LeftToRight ? QRect(30, 20, 120, 34) : QRect(850, 20, 120, 34));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QDate first = QDate::currentDate().addDays(-30);
        const QDate last = QDate::currentDate();
        // It returns at once and answers later, with no event loop of its own.
        const auto open = [&](std::function<void(QWidget* overlay, QWidget* card)> act) {
            std::optional<std::optional<QDate>> answer;
            showDayPicker(&chip, first, last, last.addDays(-2), last, [&answer](std::optional<QDate> day) { answer = day; });
            EXPECT_FALSE(answer.has_value());
            QWidget* overlay = window.findChild<QWidget*>(QStringLiteral("DayPicker"));
            EXPECT_NE(overlay, nullptr);
            QWidget* card = overlay ? overlay->findChild<QWidget*>(QStringLiteral("DayPickerCard")) : nullptr;
            EXPECT_NE(card, nullptr);
            if (card)
                act(overlay, card);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(answer.has_value());
            return answer.value_or(std::nullopt);
        };
        const std::optional<QDate> picked = open([&](QWidget*, QWidget* card) {
            const QRect at = QRect(card->mapTo(&window, QPoint(0, 0)), card->size());
            EXPECT_EQ(at.top(), chip.geometry().bottom() + 9);
            if (direction == Qt::LeftToRight)
                EXPECT_EQ(at.left(), chip.geometry().left());
            else
                EXPECT_EQ(at.right(), chip.geometry().right());
            EXPECT_TRUE(card->hasFocus());
            QTest::keyClick(card, Qt::Key_Return);
        });
        EXPECT_EQ(picked, last.addDays(-2));
        EXPECT_EQ(window.findChild<QWidget*>(QStringLiteral("DayPicker")), nullptr) << "the card leaves";
        EXPECT_EQ(open([](QWidget*, QWidget* card) { QTest::keyClick(card, Qt::Key_Escape); }), std::nullopt);
        EXPECT_EQ(open([&](QWidget* overlay, QWidget*) {
                      QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(500, 650));
                  }),
                  std::nullopt);
    }
}

} // namespace
} // namespace orv
