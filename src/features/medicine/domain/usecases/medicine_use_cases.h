/*
 * Thin use cases over the medicine repository: each forwards its argument and hands back the
 * repository's Result unchanged, so failures pass through as values.
 */
#pragma once
#include "features/medicine/domain/repositories/medicine_repository.h"

#include <memory>

namespace orv {

class SearchMedicinesUseCase {
public:
    explicit SearchMedicinesUseCase(std::shared_ptr<MedicineRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<QList<Medicine>>> call(QString query)
    {
        // The coroutine frame holds its own reference, so the repository survives the await even
        // if this use case is destroyed meanwhile.
        auto repository = repository_;
        co_return co_await repository->searchMedicines(std::move(query));
    }

private:
    std::shared_ptr<MedicineRepository> repository_;
};

class CheckDrugInteractionsUseCase {
public:
    explicit CheckDrugInteractionsUseCase(std::shared_ptr<MedicineRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<QList<DrugInteraction>>> call(QList<qint64> drugIds)
    {
        // Copied before the await for the same reason: after it, the coroutine no longer depends
        // on this object's member.
        auto repository = repository_;
        co_return co_await repository->checkInteractions(std::move(drugIds));
    }

private:
    std::shared_ptr<MedicineRepository> repository_;
};

} // namespace orv
