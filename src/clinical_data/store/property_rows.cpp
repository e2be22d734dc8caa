/*
 * Writes property lists with one prepared statement, reads a property back from five adjacent
 * columns, and packs ids into a single bindable text.
 */
#include "clinical_data/store/property_rows.h"

#include "clinical_data/store/column_codecs.h"

namespace orv::clinical::detail {

void insertProperties(const db::Connection& c, std::string_view sql, qint64 clinicId, qint64 ownerId,
                      const QList<PropertyValue>& properties)
{
    if (properties.isEmpty())
        return;
    auto insert = c.prepare(sql);
    for (const auto& p : properties) {
        // An absent value is stored as NULL, which stays distinct from an empty object, stored as
        // "{}".
        const auto value = p.value ? std::optional<QString>(encodeJsonObject(*p.value)) : std::nullopt;
        insert.bindAll(clinicId, ownerId, p.propertyKey, value, p.qualityTier, encodeDateTime(p.recordedAt),
                       p.readable);
        insert.run();
        // SQLite does not accept new bindings on a statement that has run until it is reset.
        insert.reset();
    }
}

// With `first` at 2, the key is read from column 2 and the readable flag from column 6.
PropertyValue readProperty(const db::Statement& row, int first)
{
    const auto value = row.optText(first + 1);
    return PropertyValue{row.text(first), value ? std::optional<Json>(decodeJsonObject(*value)) : std::nullopt,
                         row.optText(first + 2), decodeDateTime(row.optText(first + 3)), row.boolean(first + 4)};
}

QString idArray(const QList<qint64>& ids)
{
    // Starting from an explicit array makes an empty list "[]", which json_each unpacks to no
    // rows; a default Json would give "null".
    Json array = Json::array();
    for (const auto id : ids)
        array.push_back(id);
    return toQString(array.dump());
}

} // namespace orv::clinical::detail
