#include "features/reservations/presentation/shared/reservation_visuals.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/qv2_palette.h"
#include "core/time/clock.h"

#include <cmath>

namespace orv {

QDateTime reservationToday(const Clock& clock)
{
    return QDateTime(clock.now().toLocalTime().date(), QTime(0, 0), Qt::LocalTime);
}

QString reservationFormatAge(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Past 2^53 the double no longer holds the digits that were written.
    constexpr double kExact = 9007199254740992.0;
    if (!ok || !std::isfinite(value) || value != std::trunc(value) || std::fabs(value) > kExact)
        return text;
    return QString::number(qint64(value));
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
        break;
    }
    return visual(palette.pillRed(), l10n.reservationStatusCancelled());
}

} // namespace orv
