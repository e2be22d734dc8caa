// GCC 12 at -O2 takes the copy of a disengaged std::optional<QString> in
// these settings for a read of uninitialised memory; it is not one.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "core/forms/date_input_field.h"
#include "core/forms/day_picker.h"

#include "core/theme/motion.h"
#include "core/theme/qv2_palette.h"
#include "support/virtual_time.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace orv {
namespace {

using Seg = DateInputField::Seg;

// A field in a window with one other input to move focus to.
class DateFieldTest : public ::testing::Test {
protected:
    // Order matters here: the callback and bounds go into the settings before the field is built
    // from them, the window is shown and active before focus is used, and leave() comes last so
    // that a test starts with focus outside the field. A failed ASSERT here skips the test body.
    void SetUp() override
    {
        // Border width and colour are read straight after a focus change in
        // FrameFollowsErrorAndFocus, with no wait in between.
        Motion::setEnabled(false);
        auto* layout = new QVBoxLayout(&window);
        DateInputSettings s;
        s.onChanged = [this](const std::optional<QString>& v) { reports.push_back(v); };
        s.firstDate = QDate(1896, 6, 1);
        s.lastDate = QDate(2026, 6, 1);
        field = new DateInputField(s, &window);
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        // QApplication::focusWidget() gives null until a window of the application is active, and
        // typeOn() and key() send their events to that widget.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        leave();
    }

    QLineEdit* seg(Seg s) const { return field->segment(s); }
    // Blank segments leave nothing between the bars, so a year and a lone 0 in month read
    // "2024|0|".
    QString texts() const
    {
        return seg(Seg::year)->text() + QLatin1Char('|') + seg(Seg::month)->text() + QLatin1Char('|')
            + seg(Seg::day)->text();
    }
    // The caret is put at the end by hand, so typed keys append to what the segment holds and
    // Backspace takes its last character.
    void focus(Seg s)
    {
        seg(s)->setFocus();
        seg(s)->setCursorPosition(seg(s)->text().size());
    }
    void type(Seg s, const QString& keys)
    {
        focus(s);
        typeOn(keys);
    }
    // Key by key, also for digits outside ASCII.
    void typeOn(const QString& keys)
    {
        // The focus widget is looked up afresh for each character, so keys follow the caret when a
        // full segment hands it on: "202403" puts 2024 into year and 03 into month.
        for (QChar c : keys) {
            // isDigit() also holds for Arabic digits, which have no Qt::Key_0 to Qt::Key_9 code.
            // They go out with key 0 and are carried by the event's text alone.
            QKeyEvent press(QEvent::KeyPress, c.isDigit() && c.unicode() < 128 ? Qt::Key_0 + c.digitValue() : 0,
                            Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
    }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    void leave() { other->setFocus(); }
    // Clears the field and pastes the text into year.
    void paste(const QString& text)
    {
        // These clears must not report anything: the paste test empties reports first, then
        // expects exactly one entry, though its later rounds clear segments that were full.
        for (Seg s : {Seg::year, Seg::month, Seg::day})
            seg(s)->clear();
        focus(Seg::year);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(seg(Seg::year), Qt::Key_V, Qt::ControlModifier);
    }
    QWidget* focused() const { return QApplication::focusWidget(); }

    QWidget window;
    // Owned by the window through the Qt parent, like the line edit below, so neither is deleted
    // by hand.
    DateInputField* field = nullptr;
    QLineEdit* other = nullptr;
    // What onChanged delivered, oldest first. An entry of nullopt means the field called back
    // without a usable date; an empty vector means it did not call at all.
    std::vector<std::optional<QString>> reports;
};

TEST_F(DateFieldTest, MonthAndDayArePaddedAndTheCaretMovesOn)
{
    struct Case {
        Seg seg;
        const char16_t* keys;
        const char16_t* text;
        Seg focusAfter;
    };
    // A digit that cannot begin a two-digit month is padded and closes the segment: 3 becomes 03
    // and the caret goes to day. A 1 shows as 01 but stays open, so a 2 after it gives 12. A lone
    // 0 waits unpadded for its second digit. Day has no segment after it, so the caret stays there
    // even when it is full.
    const Case cases[] = {
        {Seg::month, u"1", u"01", Seg::month},  // may still become 10 to 12
        {Seg::month, u"12", u"12", Seg::day},
        {Seg::month, u"3", u"03", Seg::day},
        {Seg::month, u"0", u"0", Seg::month},
        {Seg::month, u"05", u"05", Seg::day},
        {Seg::month, u"1/", u"01", Seg::day},
        {Seg::month, u"/", u"", Seg::month},   // a separator in a blank segment stays out
        {Seg::day, u"3", u"03", Seg::day},
        {Seg::day, u"31", u"31", Seg::day},
        {Seg::day, u"4", u"04", Seg::day},
        {Seg::month, u"1a", u"01", Seg::month}, // letters never reach a segment
    };
    for (const auto& c : cases) {
        const QString keys = QString::fromUtf16(c.keys);
        SCOPED_TRACE(keys.toStdString());
        for (Seg s : {Seg::year, Seg::month, Seg::day})
            seg(s)->clear();
        // Focus is outside the field at this point, which is when it takes the owner's value, here
        // none.
        field->setSettings(field->settings());
        type(c.seg, keys);
        EXPECT_EQ(seg(c.seg)->text(), QString::fromUtf16(c.text));
        EXPECT_EQ(focused(), seg(c.focusAfter));
        leave();
    }
}

TEST_F(DateFieldTest, DigitsOfEverySetAreShownAndReportedInAscii)
{
    // The same year in ASCII, Arabic-Indic and extended Arabic-Indic digits.
    const char16_t* years[] = {u"1980", u"\u0661\u0669\u0668\u0660", u"\u06F1\u06F9\u06F8\u06F0"};
    for (const char16_t* y : years) {
        reports.clear();
        for (Seg s : {Seg::year, Seg::month, Seg::day})
            seg(s)->clear();
        type(Seg::year, QString::fromUtf16(y));
        EXPECT_EQ(seg(Seg::year)->text(), QStringLiteral("1980"));
        EXPECT_EQ(focused(), seg(Seg::month));
        // Two digit sets are mixed within one date, and no segment is focused first: 07 lands in
        // month only because the fourth year digit moved the caret there.
        typeOn(QStringLiteral("\u0660\u0667\u06F2\u06F5"));
        EXPECT_EQ(texts(), QStringLiteral("1980|07|25"));
        EXPECT_EQ(reports.back(), QStringLiteral("1980-07-25"));
        leave();
    }
}

TEST_F(DateFieldTest, PastingAWholeDateIntoYearFillsAllSegments)
{
    for (const QString& pasted : {QStringLiteral("2024-03-15"), QStringLiteral("2024/03/15"),
                                  QStringLiteral("20240315")}) {
        SCOPED_TRACE(pasted.toStdString());
        reports.clear();
        paste(pasted);
        EXPECT_EQ(texts(), QStringLiteral("2024|03|15"));
        // One report for the whole paste, not one for each segment filled. ASSERT guards the index
        // below.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0], QStringLiteral("2024-03-15"));
        leave();
    }
}

TEST_F(DateFieldTest, AFifthYearDigitSpillsIntoMonthOverwritingIt)
{
    type(Seg::year, QStringLiteral("2024"));
    EXPECT_EQ(focused(), seg(Seg::month));
    typeOn(QStringLiteral("11"));
    // Year is full with the caret at its end, so the 5 goes on to month, replaces the 11 instead
    // of joining it, and is padded to 05. As no month starts with 5, the caret moves on to day.
    type(Seg::year, QStringLiteral("5"));
    EXPECT_EQ(texts(), QStringLiteral("2024|05|"));
    EXPECT_EQ(focused(), seg(Seg::day));
}

TEST_F(DateFieldTest, BackspaceAndArrowsCrossSegments)
{
    type(Seg::year, QStringLiteral("202403"));
    EXPECT_EQ(focused(), seg(Seg::day));
    key(Qt::Key_Backspace); // blank day: month loses its last digit
    EXPECT_EQ(texts(), QStringLiteral("2024|0|"));
    EXPECT_EQ(focused(), seg(Seg::month));
    EXPECT_EQ(seg(Seg::month)->cursorPosition(), 1);

    key(Qt::Key_Left);
    key(Qt::Key_Left); // caret at 0: on to the end of year
    EXPECT_EQ(focused(), seg(Seg::year));
    EXPECT_EQ(seg(Seg::year)->cursorPosition(), 4);
    key(Qt::Key_Right); // caret at the end: month, caret at start
    EXPECT_EQ(focused(), seg(Seg::month));
    EXPECT_EQ(seg(Seg::month)->cursorPosition(), 0);

    for (Seg s : {Seg::year, Seg::month, Seg::day})
        seg(s)->clear();
    focus(Seg::year);
    key(Qt::Key_Backspace); // blank year: nothing to do
    EXPECT_EQ(texts(), QStringLiteral("||"));
    EXPECT_EQ(focused(), seg(Seg::year));

    // The 0 in this 01 was added by the field, so one Backspace takes both characters. The 03
    // further up was typed in full and lost just its 3.
    type(Seg::month, QStringLiteral("1"));
    EXPECT_EQ(seg(Seg::month)->text(), QStringLiteral("01"));
    key(Qt::Key_Backspace); // an open padded 01 empties
    EXPECT_EQ(seg(Seg::month)->text(), QString());
}

TEST_F(DateFieldTest, ReportsOnlyCompleteDatesUntilLeftIncomplete)
{
    type(Seg::year, QStringLiteral("202403"));
    EXPECT_TRUE(reports.empty());
    typeOn(QStringLiteral("15"));
    EXPECT_EQ(reports.back(), QStringLiteral("2024-03-15"));

    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    EXPECT_EQ(reports.back(), std::nullopt); // incomplete while typing: nothing usable
    leave();
    // Blank parts keep their separators, so the owner can tell which part is missing.
    EXPECT_EQ(reports.back(), QStringLiteral("2024-03-")); // left incomplete: the partial text

    type(Seg::day, QStringLiteral("15"));
    EXPECT_EQ(reports.back(), QStringLiteral("2024-03-15"));
    // From the last segment back, each focused in turn. The loop stops once a segment is blank, so
    // no Backspace crosses into the one before it.
    for (Seg s : {Seg::day, Seg::month, Seg::year}) {
        focus(s);
        while (!seg(s)->text().isEmpty())
            key(Qt::Key_Backspace);
    }
    EXPECT_EQ(reports.back(), std::nullopt);
    leave();
    // With all three segments blank, leaving reports no value rather than bare separators.
    EXPECT_EQ(reports.back(), std::nullopt);
}

TEST_F(DateFieldTest, ImpossibleDatesAreReportedAsTypedAndTheCalendarRollsThemOver)
{
    std::optional<QDate> opened;
    // Stands in for the calendar: it notes the day it was asked to open on and answers with no
    // pick, which leaves the segments as they are.
    field->setDatePicker([&](QWidget*, QDate, QDate, QDate initial, DayPicked done) {
        opened = initial;
        done(std::nullopt);
    });
    field->pick();
    EXPECT_EQ(opened, QDate(1996, 6, 1)); // incomplete: 30 years before the last date

    paste(QStringLiteral("20241345"));
    EXPECT_EQ(reports.back(), QStringLiteral("2024-13-45"));
    paste(QStringLiteral("2023-02-30"));
    EXPECT_EQ(reports.back(), QStringLiteral("2023-02-30"));
    field->pick();
    // February 2023 has 28 days, so the 30th is two days past its end and becomes 2 March.
    EXPECT_EQ(opened, QDate(2023, 3, 2));

    field->setDatePicker([](QWidget*, QDate, QDate, QDate, DayPicked done) { done(QDate(1985, 7, 4)); });
    field->calendarButton()->click();
    EXPECT_EQ(texts(), QStringLiteral("1985|07|04"));
    EXPECT_EQ(reports.back(), QStringLiteral("1985-07-04"));
}

// The calendar button opens the design system's day card over the window,
// not a dialog of its own, and returns at once; the day picked there fills
// the segments.
TEST_F(DateFieldTest, TheCalendarIsTheDaysCardOverTheWindow)
{
    paste(QStringLiteral("1990-04-12"));
    // No picker was set in this test, so the click opens the field's own calendar.
    field->calendarButton()->click();
    auto* card = window.findChild<DayPickerCard*>();
    ASSERT_NE(card, nullptr) << "opened without waiting for an answer";
    EXPECT_EQ(card->chosen(), QDate(1990, 4, 12));
    EXPECT_EQ(card->window(), &window);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    QTest::keyClick(card, Qt::Key_Right);
    QTest::keyClick(card, Qt::Key_Return);
    // The card is removed by a deferred delete, which waits for an event loop. None runs here, so
    // the pending deletes are delivered by hand before the lookup below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.findChild<DayPickerCard*>(), nullptr);
    EXPECT_EQ(texts(), QStringLiteral("1990|04|13"));
    EXPECT_EQ(reports.back(), QStringLiteral("1990-04-13"));
}

// Losing focus does not bring the waiting value in by itself. It is adopted at the next
// setSettings() made while focus is outside the field, as the last steps show.
TEST_F(DateFieldTest, TheOwnersValueWaitsUntilFocusLeaves)
{
    auto s = field->settings();
    s.value = QStringLiteral("2020-1-5");
    field->setSettings(s);
    EXPECT_EQ(texts(), QStringLiteral("2020|1|5")); // nothing is cut or padded on the way in
    s.value = std::nullopt;
    field->setSettings(s);
    EXPECT_EQ(texts(), QStringLiteral("||"));

    type(Seg::year, QStringLiteral("19"));
    s.value = QStringLiteral("1999-12-31");
    field->setSettings(s);
    EXPECT_EQ(texts(), QStringLiteral("19||"));
    leave();
    // Left incomplete: the partial text goes to the owner, the new value waits.
    EXPECT_EQ(reports.back(), QStringLiteral("19--"));
    EXPECT_EQ(texts(), QStringLiteral("19||"));
    field->setSettings(s);
    EXPECT_EQ(texts(), QStringLiteral("1999|12|31"));
    EXPECT_EQ(reports.back(), QStringLiteral("19--")); // adopting reports nothing
}

TEST_F(DateFieldTest, FrameFollowsErrorAndFocus)
{
    EXPECT_DOUBLE_EQ(field->borderWidth(), 1.0);
    focus(Seg::month);
    EXPECT_EQ(field->borderColor().rgba(), QColor::fromRgba(brand::primary).rgba());
    EXPECT_DOUBLE_EQ(field->borderWidth(), 1.4);
    auto s = field->settings();
    s.hasError = true;
    // Month still has focus here, so this also shows that the error colour wins over the focus
    // colour.
    field->setSettings(s);
    EXPECT_EQ(field->borderColor().rgba(), Qv2Palette::of(field).pillRed().fg.rgba());
    EXPECT_EQ(field->layoutDirection(), Qt::LeftToRight);
}

TEST(DateOfBirthBoundsTest, EndsOnTodaysLocalDate)
{
    // A null result means TZ was unset, as opposed to set but empty, and the end of the test
    // restores it accordingly. The variable belongs to the whole process, so a leftover would
    // reach later tests.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "UTC-03:00"); // three hours east of UTC
    // The C library keeps its own copy of the zone, so it has to reread TZ after a change, here
    // and after the restore.
    tzset();
    // 22:30 UTC on 1 January is 01:30 on 2 January in the zone set above, so a bound taken from
    // the UTC date would be a day early. The first bound lies 130 years before the last.
    test::VirtualTime time(QDateTime(QDate(2026, 1, 1), QTime(22, 30), Qt::UTC));
    const DateBounds b = dateOfBirthBounds(time);
    EXPECT_EQ(b.last, QDate(2026, 1, 2));
    EXPECT_EQ(b.first, QDate(1896, 1, 2));
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

} // namespace
} // namespace orv
