/*
 * Loads the visits table for the selected clinic and turns failures on the way into Failure
 * values; without a clinic no request is made.
 */
#include "features/active_visit/data/repositories/visits_table_repository_impl.h"

#include "core/error/transport_failure.h"
#include "core/services/clinic_preferences_service.h"

#include <exception>

namespace orv {

QCoro::Task<Result<QList<VisitsTableRow>>> VisitsTableRepositoryImpl::fetchTable(qint64 patientId)
{
    const auto clinicId = preferences_->getClinicId();
    if (!clinicId)
        co_return fail(Failure::noClinicSelected());
    // The coroutine's own reference keeps the data source alive while suspended, even if this
    // repository is destroyed.
    auto remote = remote_;
    try {
        auto rows = co_await remote->fetchTable(*clinicId, patientId);
        if (!rows)
            co_return fail(mapTransportError(rows.error()));
        co_return std::move(*rows);
    } catch (const JsonFormatError&) {
        co_return fail(Failure::invalidResponse());
    } catch (const std::exception&) {
        co_return fail(Failure::unexpected());
    }
}

} // namespace orv
