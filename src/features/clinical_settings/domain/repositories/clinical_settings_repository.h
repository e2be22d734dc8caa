#pragma once
#include "features/clinical_settings/domain/entities/clinical_settings.h"

#include "core/error/result.h"

#include <QCoroTask>

namespace orv {

// The selected clinic's settings document; every operation answers the
// whole document after it, or the failure.
class ClinicalSettingsRepository {
public:
    virtual ~ClinicalSettingsRepository() = default;
    virtual QCoro::Task<Result<ClinicalSettings>> getSettings() = 0;
    // The whole collected set to keep.
    virtual QCoro::Task<Result<ClinicalSettings>> setCollectedProperties(QStringList propertyKeys) = 0;
    virtual QCoro::Task<Result<ClinicalSettings>> resetCollectedProperties() = 0;
    // The complete list of roles that may record the stage / view the collection.
    virtual QCoro::Task<Result<ClinicalSettings>> setStageWriteRoles(QString stage, QList<ClinicRole> roles) = 0;
    virtual QCoro::Task<Result<ClinicalSettings>> setCollectionReadRoles(QString collection, QList<ClinicRole> roles) = 0;
};

} // namespace orv
