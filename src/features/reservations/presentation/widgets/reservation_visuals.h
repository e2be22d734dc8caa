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

// The age the service sent, in the row's language: a whole, finite decimal
// number as plain digits (34.0 gives 34), a count of years or months ("5
// months", "2 yrs", "٣ سنوات") through the age messages, any other text
// unchanged. The row localizes the digits.
QString reservationFormatAge(const QString& text, const AppLocalizations& l10n);

struct ReservationStatusVisual {
    QColor background;
    QColor foreground;
    QString label;
};

ReservationStatusVisual reservationStateVisual(ReservationStatus status, bool dark, const AppLocalizations& l10n);

} // namespace orv
