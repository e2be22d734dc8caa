/*
 * Declares the asynchronous source of a clinic's complaints and its HTTP implementation. The
 * repository holds only the interface and supplies the clinic id.
 */
#pragma once
#include "core/network/http_types.h"
#include "features/chief_complaints/data/models/chief_complaint_model.h"

#include <QCoroTask>

#include <expected>

namespace orv {

class HttpClient;

// A transport error comes back as the error; a malformed answer throws
// JsonFormatError.
class ChiefComplaintRemoteDataSource {
public:
    virtual ~ChiefComplaintRemoteDataSource() = default;
    virtual QCoro::Task<std::expected<QList<ChiefComplaintModel>, HttpError>> getChiefComplaints(qint64 clinicId) = 0;
};

class ChiefComplaintRemoteDataSourceImpl final : public ChiefComplaintRemoteDataSource {
public:
    explicit ChiefComplaintRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}
    QCoro::Task<std::expected<QList<ChiefComplaintModel>, HttpError>> getChiefComplaints(qint64 clinicId) override;

private:
    // Not owned: the client must outlive this object, which the registration ensures by tying the
    // ApiClient to the source's deleter.
    HttpClient* http_;
};

} // namespace orv
