/*
 * Wraps the operations of the live queue in small objects, one per operation, each holding the
 * repository it works on. Every `call` passes its arguments to one repository method and hands
 * back that method's stream or task as it is: nothing is checked, cached or retried on the way.
 * Results, failures and the rules about order are therefore those of the repository given at
 * construction, which may also be a wrapper such as the one QueueDisconnectGate passes in.
 */
#pragma once
#include "features/queue/domain/repositories/queue_repository.h"

#include "core/async/repository_use_case.h"

#include <memory>

namespace orv {

// One operation of the live queue each; a new one per request.
using QueueUseCase = RepositoryUseCase<QueueRepository>;

struct WatchQueueUseCase : QueueUseCase {
    using QueueUseCase::RepositoryUseCase;
    Stream<QueueStreamState> call() { return repository_->watchQueue(); }
};
struct LoadMoreQueueUseCase : QueueUseCase {
    using QueueUseCase::RepositoryUseCase;
    QCoro::Task<Result<void>> call(int page) { return repository_->loadMore(page); }
};
// Acts on whatever repository it was built with: one made by QueueDisconnectGate lets the call
// through only while its page is the newest, so calling it from an older page does nothing.
struct DisconnectQueueUseCase : QueueUseCase {
    using QueueUseCase::RepositoryUseCase;
    void call() { repository_->disconnect(); }
};
struct WatchWaitingCountUseCase : QueueUseCase {
    using QueueUseCase::RepositoryUseCase;
    Stream<int> call() { return repository_->watchWaitingCount(); }
};
// `call` is no coroutine itself: it moves the strings on and returns the repository's task, so
// nothing of this object runs after the return.
struct PayQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::RepositoryUseCase;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId, qint64 amount, QString description, PaymentMethod method,
                                         QString idempotencyKey)
    {
        return repository_->pay(entryId, amount, std::move(description), method, std::move(idempotencyKey));
    }
};
struct RefundQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::RepositoryUseCase;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId, qint64 amount, QString description, PaymentMethod method,
                                         QString idempotencyKey)
    {
        return repository_->refund(entryId, amount, std::move(description), method, std::move(idempotencyKey));
    }
};
struct CallQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::RepositoryUseCase;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId) { return repository_->call(entryId); }
};
struct CompleteQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::RepositoryUseCase;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId) { return repository_->complete(entryId); }
};
struct RemoveQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::RepositoryUseCase;
    QCoro::Task<Result<void>> call(qint64 entryId) { return repository_->remove(entryId); }
};
// Answers with a list of entries, where most of the other actions answer with the one entry they
// touched.
struct ReorderQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::RepositoryUseCase;
    QCoro::Task<Result<QList<QueueEntry>>> call(qint64 entryId, qint64 callOrder)
    {
        return repository_->reorder(entryId, callOrder);
    }
};
struct ArriveQueueEntryUseCase : QueueUseCase {
    using QueueUseCase::RepositoryUseCase;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId, qint64 patientId)
    {
        return repository_->arrive(entryId, patientId);
    }
};
struct AssignReservationPatientUseCase : QueueUseCase {
    using QueueUseCase::RepositoryUseCase;
    QCoro::Task<Result<QueueEntry>> call(qint64 entryId, qint64 patientId)
    {
        return repository_->assignPatient(entryId, patientId);
    }
};

} // namespace orv
