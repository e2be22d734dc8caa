/*
 * Declares the repository that puts the selected clinic's id in front of each remote call. It
 * holds two shared services and no state of its own, so its operations need no order among
 * themselves.
 */
#pragma once
#include "features/clinical_settings/data/datasources/clinical_settings_remote_data_source.h"
#include "features/clinical_settings/domain/repositories/clinical_settings_repository.h"

#include <memory>

namespace orv {

class ClinicPreferencesService;

// The selected clinic first (none: "NO_CLINIC_SELECTED", nothing sent);
// failures mapped as every clinic request's. Keeps no copy.
class ClinicalSettingsRepositoryImpl final : public ClinicalSettingsRepository {
public:
    // Both pointers are dereferenced without a null check by the operations, so both must be set.
    ClinicalSettingsRepositoryImpl(std::shared_ptr<ClinicalSettingsRemoteDataSource> remote,
                                   std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences)) {}

    QCoro::Task<Result<ClinicalSettings>> getSettings() override;
    QCoro::Task<Result<ClinicalSettings>> setCollectedProperties(QStringList propertyKeys) override;
    QCoro::Task<Result<ClinicalSettings>> resetCollectedProperties() override;
    QCoro::Task<Result<ClinicalSettings>> setStageWriteRoles(QString stage, QList<ClinicRole> roles) override;
    QCoro::Task<Result<ClinicalSettings>> setCollectionReadRoles(QString collection, QList<ClinicRole> roles) override;

private:
    // Copied into each request's lambda, so the source can outlive this object while an answer is
    // awaited.
    std::shared_ptr<ClinicalSettingsRemoteDataSource> remote_;
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
