#pragma once
#include "clinical_data/components/snapshot.h"

#include "core/db/connection.h"

namespace orv::clinical::detail {

// Inserts one property row per value, in list order, with all seven
// columns given. `sql` names the table and its owner column.
void insertProperties(const db::Connection& c, std::string_view sql, qint64 clinicId, qint64 ownerId,
                      const QList<PropertyValue>& properties);

// Reads property_key, value, quality_tier, recorded_at, readable starting
// at `first`.
PropertyValue readProperty(const db::Statement& row, int first);

// A JSON array of ids, bound as one value and unpacked with json_each.
QString idArray(const QList<qint64>& ids);

} // namespace orv::clinical::detail
