/*
 * Joins the complaint source to the clinic preferences to answer the domain's request. Both are
 * held by shared_ptr, and no list is kept between calls.
 */
#pragma once
#include "features/chief_complaints/data/datasources/chief_complaint_remote_data_source.h"
#include "features/chief_complaints/domain/repositories/chief_complaint_repository.h"

#include <memory>

namespace orv {

class ClinicPreferencesService;

// The selected clinic's complaints, asked of the service on every call.
class ChiefComplaintRepositoryImpl final : public ChiefComplaintRepository {
public:
    // Neither pointer may be null, since getChiefComplaints uses both unchecked.
    ChiefComplaintRepositoryImpl(std::shared_ptr<ChiefComplaintRemoteDataSource> remote,
                                 std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences)) {}
    QCoro::Task<Result<QList<ChiefComplaint>>> getChiefComplaints() override;

private:
    std::shared_ptr<ChiefComplaintRemoteDataSource> remote_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
