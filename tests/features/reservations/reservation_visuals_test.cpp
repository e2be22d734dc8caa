/*
 * Checks the functions that turn a clock, an age text and a reservation status into what a row
 * shows. Each is called directly, without a widget, and the results are compared with tables that
 * give the English and Arabic forms side by side.
 */
#include "features/reservations/presentation/widgets/reservation_visuals.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/qv2_palette.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ReservationVisualsTest, TodayIsTheLocalDateAtMidnight)
{
    // Half a minute before midnight: rounding to the nearest day would give 3 March. The clock
    // gets the instant in UTC, so the function has to go back to local time.
    const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(23, 59, 30), Qt::LocalTime);
    test::VirtualTime time(now.toUTC());
    const QDateTime today = reservationToday(time);
    EXPECT_EQ(today, QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::LocalTime));
    // Two QDateTime values are equal when they name the same instant, so the check above would
    // also accept a UTC value.
    EXPECT_EQ(today.timeSpec(), Qt::LocalTime);
}

TEST(ReservationVisualsTest, AgesAreNumbersOrCountsInTheRowsLanguageElseAsSent)
{
    const auto en = lookupAppLocalizations(QLocale(QLocale::English));
    const auto ar = lookupAppLocalizations(QLocale(QLocale::Arabic));
    // Digits stay Western in both languages at this step. Arabic changes the wording with the
    // count: 1 is a word without a number (شهر واحد), 2 has its own form (سنتان), 5 takes the
    // plural (5 أشهر) and 11 the singular (11 شهراً). Input may use Arabic digits, short units or
    // capitals. "1e400" is beyond the range of a double, so it is kept as text like "inf" and
    // "nan".
    struct Case {
        const char* text;
        const char* english;
        const char* arabic;
    } cases[] = {
        {"34.0", "34", "34"},
        {"34", "34", "34"},
        {" 34 ", "34", "34"},
        {"34.5", "34.5", "34.5"},
        {"", "", ""},
        {"5 months", "5 months", "5 أشهر"},
        {"1 Month", "1 month", "شهر واحد"},
        {"2 yrs", "2 years", "سنتان"},
        {"3y", "3 years", "3 سنوات"},
        {"٣ سنوات", "3 years", "3 سنوات"},
        {"١١ شهر", "11 months", "11 شهراً"},
        // Neither a number nor a count of years or months: as the service sent it.
        {"old", "old", "old"},
        {"5 weeks", "5 weeks", "5 weeks"},
        {"months 5", "months 5", "months 5"},
        {"inf", "inf", "inf"},
        {"nan", "nan", "nan"},
        {"1e400", "1e400", "1e400"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(reservationFormatAge(text, *en), QString::fromUtf8(c.english)) << c.text;
        EXPECT_EQ(reservationFormatAge(text, *ar), QString::fromUtf8(c.arabic)) << c.text;
    }
}

TEST(ReservationVisualsTest, EachStatusHasItsPillAndLabelInBothLanguages)
{
    struct Case {
        ReservationStatus status;
        // A pointer to the palette method instead of a colour, so one entry serves the light and
        // the dark palette.
        Qv2Pill (Qv2Palette::*pill)() const;
        const char* en;
        const char* ar;
    };
    // Pending and waiting share the amber pill, so the label is what tells them apart.
    const Case cases[] = {
        {ReservationStatus::pending, &Qv2Palette::pillAmber, "Pending", "قيد الانتظار"},
        {ReservationStatus::present, &Qv2Palette::pillTeal, "Arrived", "وصل"},
        {ReservationStatus::waiting, &Qv2Palette::pillAmber, "Waiting", "بالانتظار"},
        {ReservationStatus::inProgress, &Qv2Palette::pillBlue, "In Visit", "في الزيارة"},
        {ReservationStatus::done, &Qv2Palette::pillPaid, "Done", "منجزة"},
        {ReservationStatus::cancelled, &Qv2Palette::pillRed, "Cancelled", "ملغاة"},
    };
    for (const Case& c : cases) {
        for (const bool dark : {false, true}) {
            const Qv2Pill pill = (Qv2Palette(dark).*c.pill)();
            const auto en = reservationStateVisual(c.status, dark, AppLocalizations::of(u"en"));
            const auto ar = reservationStateVisual(c.status, dark, AppLocalizations::of(u"ar"));
            EXPECT_EQ(en.background, pill.bg) << c.en;
            EXPECT_EQ(en.foreground, pill.fg) << c.en;
            EXPECT_EQ(en.label, QString::fromUtf8(c.en));
            EXPECT_EQ(ar.label, QString::fromUtf8(c.ar));
        }
    }
}

} // namespace
} // namespace orv
