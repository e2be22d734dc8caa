/*
 * Gives the presentation layer a single call for the visits table and passes the repository's
 * result on unchanged.
 */
#pragma once
#include "features/active_visit/domain/repositories/visits_table_repository.h"

#include <memory>

namespace orv {

class GetVisitsTableUseCase {
public:
    explicit GetVisitsTableUseCase(std::shared_ptr<VisitsTableRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<QList<VisitsTableRow>>> call(qint64 patientId)
    {
        // Keeps the repository alive across the suspension if the use case goes first.
        auto repository = repository_;
        co_return co_await repository->fetchTable(patientId);
    }

private:
    std::shared_ptr<VisitsTableRepository> repository_;
};

} // namespace orv
