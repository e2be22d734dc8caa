/*
 * The account repository on top of the remote source; it shares ownership of the source and keeps
 * no account, so each call asks the source again.
 */
#pragma once
#include "features/account/data/datasources/account_remote_data_source.h"
#include "features/account/domain/repositories/account_repository.h"

#include <memory>

namespace orv {

class AccountRepositoryImpl final : public AccountRepository {
public:
    explicit AccountRepositoryImpl(std::shared_ptr<AccountRemoteDataSource> remote) : remote_(std::move(remote)) {}
    QCoro::Task<Result<Account>> getAccount() override;

private:
    std::shared_ptr<AccountRemoteDataSource> remote_;
};

} // namespace orv
