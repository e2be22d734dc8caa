#pragma once
#include "features/active_visit/domain/repositories/visits_table_repository.h"

#include "core/network/http_types.h"

#include <QCoroTask>

#include <expected>

namespace orv {

class HttpClient;

// The table's rows as the service sends them. Throws JsonFormatError unless
// the answer is a list of objects.
QList<VisitsTableRow> visitsTableRowsFromJson(const Json& answer);

// GET of the patient's visits table. A transport error comes back as the
// error; an answer that is not a list of objects throws JsonFormatError.
class VisitsTableRemoteDataSource {
public:
    virtual ~VisitsTableRemoteDataSource() = default;
    virtual QCoro::Task<std::expected<QList<VisitsTableRow>, HttpError>> fetchTable(qint64 clinicId,
                                                                                    qint64 patientId) = 0;
};

class VisitsTableRemoteDataSourceImpl final : public VisitsTableRemoteDataSource {
public:
    explicit VisitsTableRemoteDataSourceImpl(HttpClient& http) : http_(&http) {}
    QCoro::Task<std::expected<QList<VisitsTableRow>, HttpError>> fetchTable(qint64 clinicId,
                                                                            qint64 patientId) override;

private:
    HttpClient* http_;
};

} // namespace orv
