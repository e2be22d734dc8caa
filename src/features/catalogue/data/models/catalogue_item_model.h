#pragma once
#include "core/json/json_view.h"
#include "features/catalogue/domain/entities/catalogue_item.h"

#include <QList>

#include <optional>

namespace orv {

// One element of a pick-list answer. fromJson throws JsonFormatError for an
// element that is not an object or a key of the wrong type.
struct CatalogueItemModel {
    QString name;
    std::optional<QString> code;
    bool isChoice = false;

    static CatalogueItemModel fromJson(const JsonView& json);
    // The answer must be an array of items.
    static QList<CatalogueItemModel> listFromJson(const JsonView& json);
    CatalogueItem toEntity() const { return {name, isChoice}; }
};

} // namespace orv
