#include "features/queue/presentation/shared/widgets/queue_check_in.h"

namespace orv {

// The record sheet's openers by patient are not part of the app yet; until
// they are, both complete at once, as they do without a clinical engine.
QCoro::Task<> promptQueueCheckIn(QWidget*, std::optional<qint64>) { co_return; }

QCoro::Task<> showQueueCheckInSheet(QWidget*, std::optional<qint64>) { co_return; }

} // namespace orv
