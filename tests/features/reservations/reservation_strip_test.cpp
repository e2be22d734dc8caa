/*
 * Checks the reservation date strip and the small widgets around it by showing them in a window,
 * sending mouse events and reading back geometry, labels and callback values. StripHost holds a
 * strip and records what its two callbacks report, while `set` stands for an update from outside.
 * The strip moves its list after the change and not during it, so tests settle the event loop
 * before they read an offset. Days are counted from a fixed today or from a virtual clock, so the
 * date of the run does not matter.
 */
#include "features/reservations/presentation/widgets/reservation_day_strip.h"

#include "features/reservations/presentation/widgets/reservation_row_visuals.h"
#include "features/reservations/presentation/widgets/reservation_visuals.h"
#include "features/reservations/presentation/widgets/reservation_row_windows.h"

#include "core/booking/same_day.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/motion.h"
#include "core/widgets/qv2_widgets/qv2_hover.h"

#include "support/local_day_edges.h"
#include "support/scoped_time_zone.h"
#include "support/virtual_time.h"

#include <QLabel>
#include <QScrollBar>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

namespace orv {
namespace {

// The strip holds 22 days with today at index 7, so here it runs from 23 February to 16 March.
const QDate kToday(2026, 3, 2);

// Shows one strip of 900 by 64 pixels and keeps its answers: `chosen` gets each picked day,
// `calendars` counts presses of the calendar button. The callbacks capture `this`, so the host has
// to stay where it was built. The strip is a child of `window` and goes with it.
struct StripHost {
    QWidget window;
    ReservationDateStrip* strip;
    QList<QDate> chosen;
    int calendars = 0;
    explicit StripHost(QDate selected, QLocale::Language language = QLocale::English)
    {
        // Set before the strip is made, so the strip has the right language and direction from its
        // constructor on.
        window.setLocale(QLocale(language));
        window.setLayoutDirection(language == QLocale::Arabic ? Qt::RightToLeft : Qt::LeftToRight);
        strip = new ReservationDateStrip(
            reservationStripDays(kToday), selected, kToday, false, [this](QDate d) { chosen << d; },
            [this] { ++calendars; }, &window);
        window.resize(900, 100);
        strip->resize(900, 64);
        window.show();
        settle();
    }
    // Two passes give work that was put off to a later turn of the event loop, such as the
    // centring, its chance to run.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

TEST(ReservationStripTest, TheSelectedDayIsMarkedAndCentredOneFrameAfterEachChange)
{
    struct Case {
        const char* what;
        QDate selected;
        int index;
        // Expected scroll position, or -1 to have it worked out from the index and the bar's
        // maximum.
        int offset;
    };
    // A cell is 72 pixels wide and the selected one rests 120 pixels in from the start. Today
    // gives 7 * 72 - 120 = 384. The first day would give -120 and stays at 0. Ten days on gives 17
    // * 72 - 120 = 1104, or the end of the list if that comes sooner. A day outside the strip has
    // index -1 and shows the start.
    const Case cases[] = {
        {"today", kToday, 7, 7 * 72 - 120},
        {"the first day", kToday.addDays(-7), 0, 0},
        {"ten days on", kToday.addDays(10), 17, -1},
        {"outside the strip: its start", kToday.addDays(40), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The host opens on the first day, at offset 0, so the other selected days have to move
        // the list to pass.
        StripHost host(kToday.addDays(-7));
        host.strip->set(reservationStripDays(kToday), c.selected, kToday, false);
        StripHost::settle();
        EXPECT_EQ(host.strip->selectedIndex(), c.index);
        const int max = host.strip->list()->horizontalScrollBar()->maximum();
        // Without a scroll range every expected offset would shrink to 0 and the cases would prove
        // nothing.
        ASSERT_GT(max, 0);
        const int expected = c.offset < 0 ? std::min(c.index * 72 - 120, max) : std::min(c.offset, max);
        EXPECT_EQ(host.strip->offset(), expected);
    }
}

// Centring belongs to a change of day. If each update centred again, a refresh would pull the list
// away from where the user left it.
TEST(ReservationStripTest, AnUpdateWithTheSameDayLeavesTheListWhereTheUserDraggedIt)
{
    StripHost host(kToday);
    QScrollBar* bar = host.strip->list()->horizontalScrollBar();
    const int centred = host.strip->offset();
    // A drag with the mouse moves the list; the release is no click.
    QWidget* cells = host.strip->list()->widget();
    const QPoint from = host.strip->cellRect(9).center();
    QTest::mousePress(cells, Qt::LeftButton, {}, from);
    // Built by hand so that it reports the left button as held down during the move. The button
    // that caused the event is NoButton, as for any mouse move.
    QMouseEvent move(QEvent::MouseMove, QPointF(from - QPoint(150, 0)), QPointF(cells->mapToGlobal(from - QPoint(150, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(cells, &move);
    QTest::mouseRelease(cells, Qt::LeftButton, {}, from - QPoint(150, 0));
    EXPECT_TRUE(host.chosen.isEmpty());
    // The pointer went 150 pixels left and took the content along, so the scroll value grew by the
    // same 150.
    EXPECT_EQ(bar->value(), centred + 150);
    // Same days, same selection: centring again would put the bar back to `centred`.
    host.strip->set(reservationStripDays(kToday), kToday, kToday, false);
    StripHost::settle();
    EXPECT_EQ(bar->value(), centred + 150);
    // A click chooses the cell's day.
    QTest::mouseClick(cells, Qt::LeftButton, {}, host.strip->cellRect(9).center());
    // Index 7 is today, so cell 9 is 4 March. The list holds this one day, which also shows that
    // the drag added none.
    EXPECT_EQ(host.chosen, QList<QDate>{kToday.addDays(2)});
    QTest::mouseClick(host.strip->calendarButton(), Qt::LeftButton);
    EXPECT_EQ(host.calendars, 1);
}

TEST(ReservationStripTest, DaysAndLabelsAreCountedOnTheCalendarAcrossAClockChange)
{
    // Berlin moves its clocks on 29 March 2026 and back on 25 October.
    test::ScopedTimeZone berlin("Europe/Berlin");
    const QLocale english(QLocale::English);
    // In Berlin these are 00:30 on 30 March, just after the short day; 00:30 on 23 March, with the
    // change still ahead in the strip; and 02:30 on 25 October, before that hour is repeated. In
    // the first two the UTC date is one day behind the local one.
    for (const QDateTime& now : {QDateTime(QDate(2026, 3, 29), QTime(22, 30), Qt::UTC),
                                 QDateTime(QDate(2026, 3, 22), QTime(23, 30), Qt::UTC),
                                 QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC)}) {
        SCOPED_TRACE(now.toString(Qt::ISODate).toStdString());
        test::VirtualTime clock(now);
        const QDate today = reservationToday(clock).date();
        const QList<QDate> days = reservationStripDays(today);
        ASSERT_EQ(days.size(), 22);
        // Stepping by 24 hours would fail here: from midnight on 25 October it reaches 23:00 of
        // the same day and repeats it, and back from midnight on 30 March it reaches 23:00 on the
        // 28th and skips the 29th.
        EXPECT_EQ(QSet<QDate>(days.cbegin(), days.cend()).size(), 22);
        for (int i = 1; i < days.size(); ++i)
            EXPECT_EQ(days[i - 1].daysTo(days[i]), 1);
        EXPECT_EQ(days[7], today);
        for (int i = 0; i < days.size(); ++i) {
            const QString label = reservationCellLabel(days[i], today, english);
            // The three days around today have names, the other 19 show their short weekday.
            const QString expected = i == 6   ? QStringLiteral("Yesterday")
                                     : i == 7 ? QStringLiteral("Today")
                                     : i == 8 ? QStringLiteral("Tomorrow")
                                              : DateTimeLocalization::toLocalized(days[i], english, u"EEE");
            EXPECT_EQ(label, expected) << i;
        }
    }
}

TEST(ReservationStripTest, TodayIsTheLocalDayOfTheClock)
{
    // The zone stays set for the whole loop, since the local day of an instant depends on it.
    const test::ScopedTimeZone zone(test::kLocalDayZone);
    for (const auto& edge : test::localDayEdges()) {
        SCOPED_TRACE(edge.wire);
        test::VirtualTime clock(edge.instant());
        EXPECT_EQ(reservationToday(clock).date(), edge.day);
    }
}

TEST(ReservationStripTest, TheCalendarButtonNamesNearDaysAndDatesOtherwise)
{
    const QLocale english(QLocale::English);
    const QLocale arabic(QLocale::Arabic);
    EXPECT_EQ(reservationButtonLabel(kToday.addDays(-1), kToday, english), QStringLiteral("Yesterday"));
    EXPECT_EQ(reservationButtonLabel(kToday, kToday, arabic), QStringLiteral("اليوم"));
    EXPECT_EQ(reservationButtonLabel(kToday.addDays(1), kToday, arabic), QStringLiteral("غداً"));
    // 40 days after 2 March is 11 April, too far for a name. The Arabic check below looks for the
    // digits of the 11 and leaves the month's wording open.
    EXPECT_EQ(reservationButtonLabel(kToday.addDays(40), kToday, english), QStringLiteral("Apr 11"));
    EXPECT_TRUE(reservationButtonLabel(kToday.addDays(40), kToday, arabic).contains(QStringLiteral("١١")));
}

TEST(ReservationStripTest, EverySegmentSendsItsValueAlsoWhenAlreadyChosen)
{
    QWidget window;
    QList<std::optional<QString>> sent;
    // "pending" is chosen from the start, so the click on segment 1 repeats the current choice and
    // still has to send it.
    auto* segments = new ReservationFilterSegments(QStringLiteral("pending"), false,
                                                   [&](std::optional<QString> v) { sent << v; }, &window);
    window.show();
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(segments->segment(i), Qt::LeftButton);
    // The first segment sends no value at all, not an empty string.
    const QList<std::optional<QString>> expected = {std::nullopt, QStringLiteral("pending"), QStringLiteral("present"),
                                                    QStringLiteral("cancelled")};
    EXPECT_EQ(sent, expected);
}

TEST(ReservationStripTest, OnlyExactGenderTextsGetTheirAvatar)
{
    const Qv2Palette p(false);
    struct Case {
        const char* gender;
        Qv2Pill colors;
        const char* icon;
    };
    // The match is case-sensitive: "Male" gets the same neutral look as an empty text.
    const Case cases[] = {
        {"male", p.genderMale(), "mars"},
        {"female", p.genderFemale(), "venus"},
        {"Male", p.neutralChip(), "user-round|user"},
        {"", p.neutralChip(), "user-round|user"},
    };
    for (const Case& c : cases) {
        Reservation r;
        r.gender = QString::fromLatin1(c.gender);
        const ReservationGenderAvatar avatar(r, false, 44);
        EXPECT_EQ(avatar.colors(), c.colors) << c.gender;
        EXPECT_EQ(avatar.icon(), QString::fromLatin1(c.icon)) << c.gender;
        EXPECT_EQ(avatar.size(), QSize(44, 44));
    }
}

TEST(ReservationStripTest, ArabicMirrorsTheRowAndTheStripAndShowsArabicDigits)
{
    // One row for both languages: the number 12, the age 34 and the phone have to come out as ١٢,
    // ٣٤ and ٠٧٧١٢٢٢٣٣٤٤ in Arabic. The phone is shown in its local form, with 0 in place of +964.
    Reservation r;
    r.id = 9001;
    r.bookingOrder = 12;
    r.fullName = QStringLiteral("Zainab Ali");
    r.phone = QStringLiteral("+9647712223344");
    r.age = QStringLiteral("34");
    r.status = ReservationStatus::pending;
    for (const QLocale::Language language : {QLocale::English, QLocale::Arabic}) {
        SCOPED_TRACE(int(language));
        const bool arabic = language == QLocale::Arabic;
        QWidget window;
        window.setLocale(QLocale(language));
        window.setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
        auto* row = new ReservationRowWindows(r, false, {}, false, &window);
        row->resize(1000, 80);
        window.resize(1000, 80);
        window.show();
        QCoreApplication::processEvents();
        const int numberX = row->numberLabel()->geometry().center().x();
        const int actionsX = row->actionsSlot()->geometry().center().x();
        // Centres are compared, so the widths of the two parts do not matter, just which side each
        // is on.
        EXPECT_EQ(numberX < actionsX, !arabic) << "the number leads, the actions trail";
        EXPECT_EQ(row->numberLabel()->text().contains(QStringLiteral("١٢")), arabic);
        EXPECT_EQ(row->ageLabel()->text().contains(QStringLiteral("٣٤")), arabic);
        EXPECT_EQ(row->phoneLabel()->text().contains(QStringLiteral("٠٧٧١٢٢٢٣٣٤٤")), arabic);
        EXPECT_TRUE(row->phoneLabel()->text().contains(arabic ? QStringLiteral("٠٧") : QStringLiteral("07")));

        StripHost host(kToday.addDays(-7), language);
        // Cell rectangles are in the coordinates of the scrolled content. That is enough to
        // compare their order, but whether a cell is in view is known after mapping it to the
        // viewport.
        const QRect first = host.strip->cellRect(0);
        const QRect second = host.strip->cellRect(1);
        EXPECT_EQ(first.x() < second.x(), !arabic);
        // The strip opens on its start: the first day is in view.
        const QPoint shown = host.strip->list()->widget()->mapTo(host.strip->list()->viewport(), first.center());
        EXPECT_TRUE(host.strip->list()->viewport()->rect().contains(shown));
    }
}

} // namespace
} // namespace orv
