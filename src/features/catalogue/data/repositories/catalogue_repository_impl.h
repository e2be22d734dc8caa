#pragma once
#include "features/catalogue/data/datasources/catalogue_remote_data_source.h"
#include "features/catalogue/domain/repositories/catalogue_repository.h"

#include <memory>
#include <optional>

namespace orv {

// Keeps each list for the life of the process after its first successful
// fetch; a failure is not kept, so the next call asks again. Two first
// calls in flight both ask, and the later answer replaces the list.
class CatalogueRepositoryImpl final : public CatalogueRepository {
public:
    explicit CatalogueRepositoryImpl(std::shared_ptr<CatalogueRemoteDataSource> remote) : remote_(std::move(remote)) {}
    QCoro::Task<Result<QList<CatalogueItem>>> getAllergens() override;
    QCoro::Task<Result<QList<CatalogueItem>>> getChronicDiseases() override;

private:
    QCoro::Task<Result<QList<CatalogueItem>>> cached(CatalogueKind kind);

    std::shared_ptr<CatalogueRemoteDataSource> remote_;
    std::optional<QList<CatalogueItem>> allergens_;
    std::optional<QList<CatalogueItem>> chronicDiseases_;
};

} // namespace orv
