#pragma once
#include "features/medicine/domain/entities/medicine.h"

#include "core/error/result.h"

#include <QCoroTask>
#include <QList>

namespace orv {

class MedicineRepository {
public:
    virtual ~MedicineRepository() = default;
    // Catalogue drugs matching the query, in answer order.
    virtual QCoro::Task<Result<QList<Medicine>>> searchMedicines(QString query) = 0;
    // One interaction per pair among the drugs.
    virtual QCoro::Task<Result<QList<DrugInteraction>>> checkInteractions(QList<qint64> drugIds) = 0;
};

} // namespace orv
