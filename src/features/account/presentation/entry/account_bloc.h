#pragma once
#include "features/account/domain/entities/account.h"
#include "features/account/domain/usecases/get_account_use_case.h"

#include "core/bloc/bloc.h"
#include "core/error/failure.h"

#include <memory>
#include <variant>

namespace orv {

class AnalyticsService;

struct FetchAccount {};
using AccountEvent = std::variant<FetchAccount>;

struct AccountInitial {
    friend bool operator==(const AccountInitial&, const AccountInitial&) = default;
};
struct AccountLoading {
    friend bool operator==(const AccountLoading&, const AccountLoading&) = default;
};
struct AccountLoaded {
    Account account;
    friend bool operator==(const AccountLoaded&, const AccountLoaded&) = default;
};
struct AccountError {
    Failure failure;
    friend bool operator==(const AccountError&, const AccountError&) = default;
};

using AccountState = std::variant<AccountInitial, AccountLoading, AccountLoaded, AccountError>;

// The loaded account of the process: one instance, never closed. The last
// loaded account stays until the next fetch replaces it; of overlapping
// fetches the answer that arrives last wins.
class AccountBloc : public Bloc<AccountEvent, AccountState> {
    Q_OBJECT
public:
    AccountBloc(std::shared_ptr<GetAccountUseCase> getAccount, std::shared_ptr<AnalyticsService> analytics,
                QObject* parent = nullptr);

private:
    QCoro::Task<> onFetchAccount(Emitter emit);

    std::shared_ptr<GetAccountUseCase> getAccount_;
    std::shared_ptr<AnalyticsService> analytics_;
};

} // namespace orv
