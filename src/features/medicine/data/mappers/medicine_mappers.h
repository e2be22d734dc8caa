#pragma once
#include "features/medicine/data/models/medicine_model.h"
#include "features/medicine/domain/entities/medicine.h"

#include <QList>

namespace orv {

namespace MedicineModelMapper {
Medicine toEntity(const MedicineModel& model);
}

// One interaction per pair of drugs, in the order pairs are first seen;
// the first entry seen for a pair gives its description and effect. Names
// come from every entry pointing at a drug, the last one winning.
QList<DrugInteraction> dedupeDrugInteractions(const DrugInteractionAnswer& answer);

} // namespace orv
