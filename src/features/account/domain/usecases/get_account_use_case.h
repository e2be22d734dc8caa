/*
 * Passes the request for the account on to the repository.
 */
#pragma once
#include "features/account/domain/repositories/account_repository.h"

#include <memory>

namespace orv {

class GetAccountUseCase {
public:
    explicit GetAccountUseCase(std::shared_ptr<AccountRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<Account>> call()
    {
        // The copy lives in the coroutine frame and keeps the repository alive across the await,
        // even if this use case is destroyed meanwhile.
        auto repository = repository_;
        co_return co_await repository->getAccount();
    }

private:
    std::shared_ptr<AccountRepository> repository_;
};

} // namespace orv
