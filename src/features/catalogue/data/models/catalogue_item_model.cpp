/*
 * Turns a pick-list answer into models in the same order; one malformed element throws and so
 * fails the whole list.
 */
#include "features/catalogue/data/models/catalogue_item_model.h"

namespace orv {

CatalogueItemModel CatalogueItemModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    // A missing name reads as "" and a missing is_choice as false, while a missing code stays
    // nullopt.
    return {o["name"].optString().value_or(QString()), o["code"].optString(),
            o["is_choice"].optBoolean().value_or(false)};
}

QList<CatalogueItemModel> CatalogueItemModel::listFromJson(const JsonView& json)
{
    QList<CatalogueItemModel> items;
    for (const JsonView& element : json.array())
        items.append(fromJson(element));
    return items;
}

} // namespace orv
