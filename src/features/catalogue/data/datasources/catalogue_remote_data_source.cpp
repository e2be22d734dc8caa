/*
 * Fetches the catalogue lists over HTTP; both getters only choose a path, and fetch does the
 * request and the parsing for them.
 */
#include "features/catalogue/data/datasources/catalogue_remote_data_source.h"

#include "core/network/http_client.h"

namespace orv {

QCoro::Task<std::expected<QList<CatalogueItemModel>, HttpError>> CatalogueRemoteDataSourceImpl::getAllergens()
{
    return fetch(QStringLiteral("/catalogue/allergens/"));
}

QCoro::Task<std::expected<QList<CatalogueItemModel>, HttpError>> CatalogueRemoteDataSourceImpl::getChronicDiseases()
{
    return fetch(QStringLiteral("/catalogue/chronic-diseases/"));
}

// The path is taken by value so that it lives in the coroutine, not in a caller that may be gone.
QCoro::Task<std::expected<QList<CatalogueItemModel>, HttpError>> CatalogueRemoteDataSourceImpl::fetch(QString path)
{
    auto result = co_await http_->get(std::move(path));
    if (!result)
        co_return std::unexpected(std::move(result.error()));
    co_return CatalogueItemModel::listFromJson(JsonView(result->data));
}

} // namespace orv
