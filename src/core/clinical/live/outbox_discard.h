#pragma once
#include <QCoroTask>
#include <QString>

namespace orv::clinical {

class OutboxDatabase;

// Deletes the entry only while it is rejected, in one statement, so a tray
// that has not caught up cannot delete a reading resubmitted meanwhile.
QCoro::Task<> discardRejected(OutboxDatabase& database, QString idempotencyKey);

} // namespace orv::clinical
