/*
 * Abstract access to the complaints; it takes no clinic id, which leaves finding the clinic to the
 * implementation.
 */
#pragma once
#include "core/error/result.h"
#include "features/chief_complaints/domain/entities/chief_complaint.h"

#include <QCoroTask>
#include <QList>

namespace orv {

class ChiefComplaintRepository {
public:
    virtual ~ChiefComplaintRepository() = default;
    virtual QCoro::Task<Result<QList<ChiefComplaint>>> getChiefComplaints() = 0;
};

} // namespace orv
