#include "features/queue/presentation/widgets/queue_check_in.h"

#include "features/clinical/presentation/entry/clinical_openers.h"

namespace orv {

QCoro::Task<> promptQueueCheckIn(QWidget* context, std::optional<qint64> patientId)
{
    if (!patientId)
        co_return;
    auto prompt = showClinicalRecordSheetIfNeeded(context, *patientId);
    co_await std::move(prompt);
}

QCoro::Task<> showQueueCheckInSheet(QWidget* context, std::optional<qint64> patientId)
{
    if (!patientId)
        co_return;
    try {
        auto sheet = showClinicalRecordSheet(context, *patientId, std::nullopt, QSet<QString>{QStringLiteral("check_in")});
        co_await std::move(sheet);
    } catch (...) {
        // A record that cannot be read leaves the card as it is.
    }
}

} // namespace orv
