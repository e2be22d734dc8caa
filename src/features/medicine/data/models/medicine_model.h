#pragma once
#include "core/json/json_view.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace orv {

// One element of the search answer. fromJson throws JsonFormatError for a
// missing "id" or a value of the wrong type.
struct MedicineModel {
    qint64 id = 0;
    QString name;
    QString type;
    std::optional<QString> scientificName;
    bool isControlled = false;
    std::optional<QString> controlledCategory;

    static MedicineModel fromJson(const JsonView& json);
};

// One drug that interacts with the drug of the key it is listed under.
struct DrugInteractionEntryModel {
    qint64 drugId = 0;
    QString drugName;
    QString description;
    QString effectType;

    static DrugInteractionEntryModel fromJson(const JsonView& json);
};

// The interaction answer in the service's key order: drug id, then the drugs
// it interacts with.
using DrugInteractionAnswer = QList<std::pair<qint64, QList<DrugInteractionEntryModel>>>;

// "results" of the search answer; null or missing is empty.
QList<MedicineModel> medicineResultsFromJson(const Json& body);
// "results" of the interaction answer; null or missing is empty. A key that
// is not a decimal integer throws JsonFormatError.
DrugInteractionAnswer drugInteractionAnswerFromJson(const Json& body);

} // namespace orv
