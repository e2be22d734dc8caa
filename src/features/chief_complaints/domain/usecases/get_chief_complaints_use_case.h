/*
 * Passes the complaints request to the repository and its result back unchanged.
 */
#pragma once
#include "features/chief_complaints/domain/repositories/chief_complaint_repository.h"

#include <memory>

namespace orv {

class GetChiefComplaintsUseCase {
public:
    explicit GetChiefComplaintsUseCase(std::shared_ptr<ChiefComplaintRepository> repository)
        : repository_(std::move(repository)) {}
    QCoro::Task<Result<QList<ChiefComplaint>>> call()
    {
        // The copy keeps the repository alive if the use case is destroyed during the call.
        auto repository = repository_;
        co_return co_await repository->getChiefComplaints();
    }

private:
    std::shared_ptr<ChiefComplaintRepository> repository_;
};

} // namespace orv
