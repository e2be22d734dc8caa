/*
 * Answers both pick lists through one routine with a slot per kind. A filled slot is returned at
 * once; otherwise the remote source is asked, its models become entities and the slot is filled.
 * Errors and exceptions from the fetch come back as failures and leave the slot as it was.
 */
#include "features/catalogue/data/repositories/catalogue_repository_impl.h"

#include "core/error/transport_failure.h"

#include <exception>

namespace orv {

QCoro::Task<Result<QList<CatalogueItem>>> CatalogueRepositoryImpl::getAllergens()
{
    return cached(CatalogueKind::allergens);
}

QCoro::Task<Result<QList<CatalogueItem>>> CatalogueRepositoryImpl::getChronicDiseases()
{
    return cached(CatalogueKind::chronicDiseases);
}

QCoro::Task<Result<QList<CatalogueItem>>> CatalogueRepositoryImpl::cached(CatalogueKind kind)
{
    // A reference into this object that is written after the await, so the repository must stay
    // alive until the call ends.
    auto& slot = kind == CatalogueKind::allergens ? allergens_ : chronicDiseases_;
    if (slot) {
        QList<CatalogueItem> held = *slot;
        co_return held;
    }
    try {
        // The local shared_ptr keeps the source alive across the await.
        auto remote = remote_;
        std::expected<QList<CatalogueItemModel>, HttpError> models;
        if (kind == CatalogueKind::allergens)
            models = co_await remote->getAllergens();
        else
            models = co_await remote->getChronicDiseases();
        if (!models)
            co_return fail(mapTransportError(models.error()));
        QList<CatalogueItem> items;
        items.reserve(models->size());
        for (const auto& model : *models)
            items.append(model.toEntity());
        // An empty answer fills the slot too, so it is not asked for again.
        slot = items;
        co_return items;
    } catch (const JsonFormatError&) {
        co_return fail(Failure::invalidResponse());
    } catch (const std::exception&) {
        co_return fail(Failure::unexpected());
    }
}

} // namespace orv
