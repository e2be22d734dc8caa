/*
 * Declares the asynchronous source of the two pick lists, allergens and chronic diseases, each
 * answered as models or as an HttpError. The repository holds the interface, and the
 * implementation sends both requests through a borrowed HttpClient.
 */
#pragma once
#include "core/network/http_types.h"
#include "features/catalogue/data/models/catalogue_item_model.h"

#include <QCoroTask>

#include <expected>

namespace orv {

class HttpClient;

// A transport error comes back as the error; a malformed answer throws
// JsonFormatError.
class CatalogueRemoteDataSource {
public:
    virtual ~CatalogueRemoteDataSource() = default;
    virtual QCoro::Task<std::expected<QList<CatalogueItemModel>, HttpError>> getAllergens() = 0;
    virtual QCoro::Task<std::expected<QList<CatalogueItemModel>, HttpError>> getChronicDiseases() = 0;
};

class CatalogueRemoteDataSourceImpl final : public CatalogueRemoteDataSource {
public:
    explicit CatalogueRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}
    QCoro::Task<std::expected<QList<CatalogueItemModel>, HttpError>> getAllergens() override;
    QCoro::Task<std::expected<QList<CatalogueItemModel>, HttpError>> getChronicDiseases() override;

private:
    // The path is taken by value, so the coroutine keeps its own copy while it is suspended.
    QCoro::Task<std::expected<QList<CatalogueItemModel>, HttpError>> fetch(QString path);
    // Not owned: the client must outlive this object and a request still running.
    HttpClient* http_;
};

} // namespace orv
