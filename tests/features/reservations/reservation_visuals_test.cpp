#include "features/reservations/presentation/shared/reservation_visuals.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/qv2_palette.h"
#include "support/virtual_time.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(ReservationVisualsTest, TodayIsTheLocalDateAtMidnight)
{
    const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(23, 59, 30), Qt::LocalTime);
    test::VirtualTime time(now.toUTC());
    const QDateTime today = reservationToday(time);
    EXPECT_EQ(today, QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::LocalTime));
    EXPECT_EQ(today.timeSpec(), Qt::LocalTime);
}

TEST(ReservationVisualsTest, AgesLoseOnlyAZeroFraction)
{
    const std::pair<const char*, const char*> ages[] = {
        {"34.0", "34"}, {"34", "34"},     {" 34 ", "34"}, {"34.5", "34.5"}, {"", ""},
        {"old", "old"}, {"inf", "inf"},   {"nan", "nan"}, {"1e400", "1e400"},
    };
    for (const auto& [text, shown] : ages)
        EXPECT_EQ(reservationFormatAge(QString::fromLatin1(text)), QString::fromLatin1(shown)) << text;
}

TEST(ReservationVisualsTest, EachStatusHasItsPillAndLabelInBothLanguages)
{
    struct Case {
        ReservationStatus status;
        Qv2Pill (Qv2Palette::*pill)() const;
        const char* en;
        const char* ar;
    };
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
