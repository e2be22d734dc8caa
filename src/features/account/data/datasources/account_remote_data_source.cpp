/*
 * Sends one GET for the account and parses the body only when the request succeeded, so an
 * HttpError reaches the caller as it came.
 */
#include "features/account/data/datasources/account_remote_data_source.h"

#include "core/network/http_client.h"

namespace orv {

QCoro::Task<std::expected<AccountModel, HttpError>> AccountRemoteDataSourceImpl::getAccount()
{
    QString path = QStringLiteral("/account/");
    auto result = co_await http_->get(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return AccountModel::fromJson(result->data);
}

} // namespace orv
