#pragma once
#include <QString>

#include <optional>

namespace orv {

enum class MedicineType { compound, product };

// One drug of the service's catalogue; a chosen one's id becomes a line's
// drug id.
struct Medicine {
    qint64 id = 0;
    QString name;
    MedicineType type = MedicineType::compound;
    std::optional<QString> scientificName;
    bool isControlled = false;
    std::optional<QString> controlledCategory;

    friend bool operator==(const Medicine&, const Medicine&) = default;
};

// An interaction between two catalogue drugs; the first is the one with the
// lower id.
struct DrugInteraction {
    QString firstDrugName;
    QString secondDrugName;
    QString description;
    QString effectType;

    // The effect type names a contraindication or a major, severe or serious
    // effect.
    bool isSevere() const;

    friend bool operator==(const DrugInteraction&, const DrugInteraction&) = default;
};

} // namespace orv
