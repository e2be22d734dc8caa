#pragma once
#include "features/medicine/data/models/medicine_model.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <expected>

namespace orv {

class HttpClient;

// The service's drug catalogue; not tied to a clinic. A transport error comes
// back as the error; a malformed answer throws JsonFormatError.
class MedicineRemoteDataSource {
public:
    virtual ~MedicineRemoteDataSource() = default;
    virtual QCoro::Task<std::expected<QList<MedicineModel>, HttpError>> autocomplete(QString query) = 0;
    virtual QCoro::Task<std::expected<DrugInteractionAnswer, HttpError>> checkInteractions(QList<qint64> drugIds) = 0;
};

class MedicineRemoteDataSourceImpl final : public MedicineRemoteDataSource {
public:
    explicit MedicineRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}
    // "q" carries the query with its digits in ASCII, as one query value.
    QCoro::Task<std::expected<QList<MedicineModel>, HttpError>> autocomplete(QString query) override;
    QCoro::Task<std::expected<DrugInteractionAnswer, HttpError>> checkInteractions(QList<qint64> drugIds) override;

private:
    HttpClient* http_;
};

} // namespace orv
