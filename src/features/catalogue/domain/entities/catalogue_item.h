#pragma once
#include <QString>

namespace orv {

// The service's shared pick lists.
enum class CatalogueKind { allergens, chronicDiseases };

// One entry of a pick list; choices are offered before anything is typed.
struct CatalogueItem {
    QString name;
    bool isChoice = false;
    friend bool operator==(const CatalogueItem&, const CatalogueItem&) = default;
};

} // namespace orv
