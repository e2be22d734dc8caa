#pragma once
#include "features/queue/domain/repositories/queue_repository.h"

#include <memory>

namespace orv {

// One operation of the live queue each; a new one per request.
class QueueUseCase {
public:
    explicit QueueUseCase(std::shared_ptr<QueueRepository> repository) : repository_(std::move(repository)) {}

protected:
    std::shared_ptr<QueueRepository> repository_;
};

struct WatchQueueUseCase : QueueUseCase {
    using QueueUseCase::QueueUseCase;
    Stream<QueueStreamState> call() { return repository_->watchQueue(); }
};
struct LoadMoreQueueUseCase : QueueUseCase {
    using QueueUseCase::QueueUseCase;
    QCoro::Task<Result<void>> call(int page) { return repository_->loadMore(page); }
};
struct DisconnectQueueUseCase : QueueUseCase {
    using QueueUseCase::QueueUseCase;
    void call() { repository_->disconnect(); }
};
struct WatchWaitingCountUseCase : QueueUseCase {
    using QueueUseCase::QueueUseCase;
    Stream<int> call() { return repository_->watchWaitingCount(); }
};
struct PayQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::QueueUseCase;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId, qint64 amount, QString description, PaymentMethod method)
    {
        return repository_->pay(entryId, amount, std::move(description), method);
    }
};
struct RefundQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::QueueUseCase;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId, qint64 amount, QString description, PaymentMethod method)
    {
        return repository_->refund(entryId, amount, std::move(description), method);
    }
};
struct CallQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::QueueUseCase;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId) { return repository_->call(entryId); }
};
struct CompleteQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::QueueUseCase;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId) { return repository_->complete(entryId); }
};
struct RemoveQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::QueueUseCase;
    QCoro::Task<Result<void>> call(qint64 entryId) { return repository_->remove(entryId); }
};
struct ReorderQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::QueueUseCase;
    QCoro::Task<Result<QList<QueueEntry>>> call(qint64 entryId, qint64 callOrder)
    {
        return repository_->reorder(entryId, callOrder);
    }
};
struct ArriveQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::QueueUseCase;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId, qint64 patientId)
    {
        return repository_->arrive(entryId, patientId);
    }
};
struct AssignReservationPatientUseCase : QueueUseCase {
    using QueueUseCase::QueueUseCase;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId, qint64 patientId)
    {
        return repository_->assignPatient(entryId, patientId);
    }
};

} // namespace orv
