#pragma once
#include <QCoroTask>

#include <optional>

class QWidget;

namespace orv {

// The clinical check-in after an arrival: the record sheet of the "check_in"
// stage when it is writable and not yet satisfied. Without a patient or a
// clinical engine it completes at once.
QCoro::Task<> promptQueueCheckIn(QWidget* context, std::optional<qint64> patientId);
// A card's check-in: the "check_in" stage's sheet whether or not it is
// satisfied; a record that cannot be read ends it quietly.
QCoro::Task<> showQueueCheckInSheet(QWidget* context, std::optional<qint64> patientId);

} // namespace orv
