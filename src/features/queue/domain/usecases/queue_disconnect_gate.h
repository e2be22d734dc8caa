#pragma once
#include "features/queue/domain/usecases/queue_use_cases.h"

#include <memory>

namespace orv {

// Hands each new queue page its disconnect; only the newest page's reaches
// the store. A clinic switch builds the new shell before the old one goes,
// so the old page's disconnect would otherwise end the new page's watch.
// Instead a new page takes the store over: it is reset for it (a store that
// ended on a withdrawn clinic connects again) before the page's first watch.
class QueueDisconnectGate {
public:
    std::shared_ptr<DisconnectQueueUseCase> next(std::shared_ptr<QueueRepository> repository)
    {
        if (*newest_ > 0)
            repository->disconnect();
        ++*newest_;
        return std::make_shared<DisconnectQueueUseCase>(
            std::make_shared<Gated>(std::move(repository), newest_, *newest_));
    }

private:
    // Only disconnect is ever called through it; the rest passes on.
    class Gated final : public QueueRepository {
    public:
        Gated(std::shared_ptr<QueueRepository> inner, std::shared_ptr<quint64> newest, quint64 mine)
            : inner_(std::move(inner)), newest_(std::move(newest)), mine_(mine)
        {
        }
        void disconnect() override
        {
            if (*newest_ == mine_)
                inner_->disconnect();
        }
        Stream<QueueStreamState> watchQueue() override { return inner_->watchQueue(); }
        QCoro::Task<Result<void>> loadMore(int page) override { return inner_->loadMore(page); }
        Stream<int> watchWaitingCount() override { return inner_->watchWaitingCount(); }
        QCoro::Task<Result<QueueEntry>> pay(qint64 id, qint64 amount, QString d, PaymentMethod m, QString key) override
        {
            return inner_->pay(id, amount, std::move(d), m, std::move(key));
        }
        QCoro::Task<Result<QueueEntry>> refund(qint64 id, qint64 amount, QString d, PaymentMethod m,
                                               QString key) override
        {
            return inner_->refund(id, amount, std::move(d), m, std::move(key));
        }
        QCoro::Task<Result<QueueEntry>> call(qint64 id) override { return inner_->call(id); }
        QCoro::Task<Result<QueueEntry>> complete(qint64 id) override { return inner_->complete(id); }
        QCoro::Task<Result<void>> remove(qint64 id) override { return inner_->remove(id); }
        QCoro::Task<Result<QList<QueueEntry>>> reorder(qint64 id, qint64 order) override
        {
            return inner_->reorder(id, order);
        }
        QCoro::Task<Result<QueueEntry>> arrive(qint64 id, qint64 patient) override { return inner_->arrive(id, patient); }
        QCoro::Task<Result<QueueEntry>> assignPatient(qint64 id, qint64 patient) override
        {
            return inner_->assignPatient(id, patient);
        }

    private:
        std::shared_ptr<QueueRepository> inner_;
        std::shared_ptr<quint64> newest_;
        quint64 mine_;
    };

    std::shared_ptr<quint64> newest_ = std::make_shared<quint64>(0);
};

} // namespace orv
