/*
 * Runs a remote call, maps its models to entities and turns each kind of failure into a Failure.
 * Transport errors arrive as values and are mapped, whereas malformed answers and other standard
 * exceptions are caught here, so callers get them as results.
 */
#include "features/medicine/data/repositories/medicine_repository_impl.h"

#include "features/medicine/data/mappers/medicine_mappers.h"

#include "core/error/transport_failure.h"

#include <exception>

namespace orv {

QCoro::Task<Result<QList<Medicine>>> MedicineRepositoryImpl::searchMedicines(QString query)
{
    // The coroutine's own shared pointer keeps the data source alive while the call is suspended,
    // even if the repository is destroyed meanwhile.
    auto remote = remote_;
    try {
        auto models = co_await remote->autocomplete(std::move(query));
        if (!models)
            co_return fail(mapTransportError(models.error()));
        QList<Medicine> out;
        out.reserve(models->size());
        for (const MedicineModel& model : *models)
            out.append(MedicineModelMapper::toEntity(model));
        co_return out;
    } catch (const JsonFormatError&) {
        // Caught ahead of the general handler so that a malformed answer stays distinct from an
        // unexpected failure.
        co_return fail(Failure::invalidResponse());
    } catch (const std::exception&) {
        co_return fail(Failure::unexpected());
    }
}

QCoro::Task<Result<QList<DrugInteraction>>> MedicineRepositoryImpl::checkInteractions(QList<qint64> drugIds)
{
    auto remote = remote_;
    try {
        auto answer = co_await remote->checkInteractions(std::move(drugIds));
        if (!answer)
            co_return fail(mapTransportError(answer.error()));
        // Deduplication stays inside the try, after the error check, because dereferencing a
        // failed answer is not allowed.
        co_return dedupeDrugInteractions(*answer);
    } catch (const JsonFormatError&) {
        co_return fail(Failure::invalidResponse());
    } catch (const std::exception&) {
        co_return fail(Failure::unexpected());
    }
}

} // namespace orv
