#pragma once
#include "features/reservations/domain/entities/reservation.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace orv {

class AppLocalizations;
class Clock;

// What a reservation row can raise; the page dispatches by this order.
enum class ReservationCardAction { checkIn, cancel, call, edit };

// The local date of now, at local midnight.
QDateTime reservationToday(const Clock& clock);

// A whole, finite decimal number as plain digits (34.0 gives 34); any other
// text unchanged.
QString reservationFormatAge(const QString& text);

struct ReservationStatusVisual {
    QColor background;
    QColor foreground;
    QString label;
};

ReservationStatusVisual reservationStateVisual(ReservationStatus status, bool dark, const AppLocalizations& l10n);

} // namespace orv
