/*
 * Fetches the selected clinic's complaints and turns models into entities, with transport errors
 * and exceptions from the fetch mapped to failures.
 */
#include "features/chief_complaints/data/repositories/chief_complaint_repository_impl.h"

#include "core/error/transport_failure.h"
#include "core/services/clinic_preferences_service.h"

#include <exception>

namespace orv {

QCoro::Task<Result<QList<ChiefComplaint>>> ChiefComplaintRepositoryImpl::getChiefComplaints()
{
    // Read on each call, so a change of clinic takes effect at the next request; with none
    // selected, nothing is sent.
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    try {
        // Keeps the source alive while the call is suspended.
        auto remote = remote_;
        auto models = co_await remote->getChiefComplaints(*clinicId);
        if (!models)
            co_return fail(mapTransportError(models.error()));
        QList<ChiefComplaint> complaints;
        complaints.reserve(models->size());
        for (const auto& model : *models)
            complaints.append(model.toEntity());
        co_return complaints;
    } catch (const JsonFormatError&) {
        co_return fail(Failure::invalidResponse());
    } catch (const std::exception&) {
        co_return fail(Failure::unexpected());
    }
}

} // namespace orv
