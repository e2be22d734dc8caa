/*
 * The domain's way to ask for the account, with failures carried in the Result.
 */
#pragma once
#include "features/account/domain/entities/account.h"

#include "core/error/result.h"

#include <QCoroTask>

namespace orv {

class AccountRepository {
public:
    virtual ~AccountRepository() = default;
    virtual QCoro::Task<Result<Account>> getAccount() = 0;
};

} // namespace orv
