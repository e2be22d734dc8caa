/*
 * Turns reservation data into what a booking row displays: today's date at local midnight, an age
 * in the row's language, and a status as pill colours with a label. The age path tries a plain
 * number first, then a count with a unit, and falls back to the text it was given.
 */
#include "features/reservations/presentation/widgets/reservation_visuals.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/digit_localization.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"

#include <QRegularExpression>

#include <cmath>

namespace orv {

QDateTime reservationToday(const Clock& clock)
{
    return QDateTime(localToday(clock), QTime(0, 0), Qt::LocalTime);
}

QString reservationFormatAge(const QString& text, const AppLocalizations& l10n)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Past 2^53 the double no longer holds the digits that were written.
    constexpr double kExact = 9007199254740992.0;
    // Text such as "inf" can parse with ok set, so the finite test guards the integer cast. "34.0"
    // equals its truncation and gives 34; "5.5" does not, and the pattern below refuses its dot,
    // so it comes back unchanged.
    if (ok && std::isfinite(value) && value == std::trunc(value) && std::fabs(value) <= kExact)
        return QString::number(qint64(value));
    // A count and its unit, in either language, so "5 months" never shows in
    // English on an Arabic page.
    static const QRegularExpression counted(
        QStringLiteral(R"(^(\d{1,3})\s*(?:(years?|yrs?|y|سنة|سنه|سنوات|سنين|عام|أعوام)|(months?|mos?|شهر|أشهر|شهور))$)"),
        QRegularExpression::CaseInsensitiveOption);
    // Digits are made Latin before matching, so "٣ سنوات" yields the count 3 with the year group
    // filled.
    const QRegularExpressionMatch m = counted.match(latinizeDigits(text.trimmed()));
    if (!m.hasMatch())
        return text;
    const int count = m.captured(1).toInt();
    // A match fills either group 2 (years) or group 3 (months), so an empty group 2 means months.
    return m.capturedLength(2) > 0 ? l10n.clinicalAgeYears(count) : l10n.clinicalAgeMonths(count);
}

ReservationStatusVisual reservationStateVisual(ReservationStatus status, bool dark, const AppLocalizations& l10n)
{
    const Qv2Palette palette(dark);
    const auto visual = [](const Qv2Pill& pill, QString label) {
        return ReservationStatusVisual{pill.bg, pill.fg, std::move(label)};
    };
    switch (status) {
    case ReservationStatus::pending:
        return visual(palette.pillAmber(), l10n.reservationStatusPending());
    case ReservationStatus::present:
        return visual(palette.pillTeal(), l10n.reservationStatusArrived());
    case ReservationStatus::waiting:
        return visual(palette.pillAmber(), l10n.reservationStatusWaiting());
    case ReservationStatus::inProgress:
        return visual(palette.pillBlue(), l10n.reservationStatusInVisit());
    case ReservationStatus::done:
        return visual(palette.pillPaid(), l10n.reservationStatusDone());
    case ReservationStatus::cancelled:
        // Leaves the switch for the red pill below, which also catches a value outside the
        // enumeration.
        break;
    }
    return visual(palette.pillRed(), l10n.reservationStatusCancelled());
}

} // namespace orv
