#pragma once
#include "features/account/data/models/account_model.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <expected>

namespace orv {

class HttpClient;

// A transport error comes back as the error; a malformed answer throws
// JsonFormatError.
class AccountRemoteDataSource {
public:
    virtual ~AccountRemoteDataSource() = default;
    virtual QCoro::Task<std::expected<AccountModel, HttpError>> getAccount() = 0;
};

class AccountRemoteDataSourceImpl final : public AccountRemoteDataSource {
public:
    explicit AccountRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}
    QCoro::Task<std::expected<AccountModel, HttpError>> getAccount() override;

private:
    HttpClient* http_;
};

} // namespace orv
