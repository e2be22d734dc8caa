/*
 * Maps a CatalogueKind to the matching repository call and passes its result on unchanged.
 */
#pragma once
#include "features/catalogue/domain/repositories/catalogue_repository.h"

#include <memory>

namespace orv {

class GetCatalogueUseCase {
public:
    explicit GetCatalogueUseCase(std::shared_ptr<CatalogueRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<QList<CatalogueItem>>> call(CatalogueKind kind)
    {
        // Held in the coroutine frame, so the repository survives even if this use case is
        // destroyed during the call.
        auto repository = repository_;
        if (kind == CatalogueKind::chronicDiseases)
            co_return co_await repository->getChronicDiseases();
        co_return co_await repository->getAllergens();
    }

private:
    std::shared_ptr<CatalogueRepository> repository_;
};

} // namespace orv
