#pragma once
#include "core/async/stream.h"
#include "core/booking/queue_entry.h"
#include "core/error/result.h"

#include <QCoroTask>
#include <QList>

namespace orv {

enum class QueueConnectionStatus { reconnecting, connected, unauthorized, forbidden };

// What the live queue publishes: the whole list, in its order.
struct QueueStreamState {
    QList<QueueEntry> entries;
    qint64 total = 0;
    QueueConnectionStatus status = QueueConnectionStatus::reconnecting;
};

// The one live copy of the selected clinic's queue of the day.
class QueueRepository {
public:
    virtual ~QueueRepository() = default;
    // Failures arrive as errors holding a Failure; the stream ends at the
    // next disconnect().
    virtual Stream<QueueStreamState> watchQueue() = 0;
    virtual QCoro::Task<Result<void>> loadMore(int page) = 0;
    virtual void disconnect() = 0;
    // The current count first, then one per change, repeats kept.
    virtual Stream<int> watchWaitingCount() = 0;
    // `idempotencyKey`: the payment dialog's, kept across its retries.
    virtual QCoro::Task<Result<QueueEntry>> pay(qint64 entryId, qint64 amount, QString description,
                                                PaymentMethod method, QString idempotencyKey) = 0;
    virtual QCoro::Task<Result<QueueEntry>> refund(qint64 entryId, qint64 amount, QString description,
                                                   PaymentMethod method, QString idempotencyKey) = 0;
    virtual QCoro::Task<Result<QueueEntry>> call(qint64 entryId) = 0;
    virtual QCoro::Task<Result<QueueEntry>> complete(qint64 entryId) = 0;
    virtual QCoro::Task<Result<void>> remove(qint64 entryId) = 0;
    virtual QCoro::Task<Result<QList<QueueEntry>>> reorder(qint64 entryId, qint64 callOrder) = 0;
    virtual QCoro::Task<Result<QueueEntry>> arrive(qint64 entryId, qint64 patientId) = 0;
    virtual QCoro::Task<Result<QueueEntry>> assignPatient(qint64 entryId, qint64 patientId) = 0;
};

} // namespace orv
