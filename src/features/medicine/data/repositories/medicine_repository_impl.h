/*
 * Declares the repository that answers medicine searches and interaction checks through a remote
 * data source.
 */
#pragma once
#include "features/medicine/data/datasources/medicine_remote_data_source.h"
#include "features/medicine/domain/repositories/medicine_repository.h"

#include <memory>

namespace orv {

class MedicineRepositoryImpl final : public MedicineRepository {
public:
    explicit MedicineRepositoryImpl(std::shared_ptr<MedicineRemoteDataSource> remote) : remote_(std::move(remote)) {}
    QCoro::Task<Result<QList<Medicine>>> searchMedicines(QString query) override;
    QCoro::Task<Result<QList<DrugInteraction>>> checkInteractions(QList<qint64> drugIds) override;

private:
    // Shared so that a running call can hold its own reference and outlive the repository.
    std::shared_ptr<MedicineRemoteDataSource> remote_;
};

} // namespace orv
