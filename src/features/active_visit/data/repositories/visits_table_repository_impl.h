/*
 * Declares the repository that joins the visits table's data source with the clinic preferences,
 * so callers pass just a patient id.
 */
#pragma once
#include "features/active_visit/data/datasources/visits_table_remote_data_source.h"

#include <memory>

namespace orv {

class ClinicPreferencesService;

class VisitsTableRepositoryImpl final : public VisitsTableRepository {
public:
    VisitsTableRepositoryImpl(std::shared_ptr<VisitsTableRemoteDataSource> remote,
                              std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences)) {}

    QCoro::Task<Result<QList<VisitsTableRow>>> fetchTable(qint64 patientId) override;

private:
    // Shared ownership lets a running fetch hold its own copy of the data source.
    std::shared_ptr<VisitsTableRemoteDataSource> remote_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
