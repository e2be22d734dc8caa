/*
 * Turns parsed answers into domain entities, with blank optional texts becoming none. Interactions
 * are reduced in two passes over the answer: the first collects drug names, the second emits each
 * unordered pair once.
 */
#include "features/medicine/data/mappers/medicine_mappers.h"

#include <QHash>
#include <QSet>

namespace orv {

namespace {

std::optional<QString> unlessBlank(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

Medicine MedicineModelMapper::toEntity(const MedicineModel& m)
{
    // Any type other than exactly "product" becomes a compound, including unknown ones.
    return {m.id,
            m.name,
            m.type == QLatin1String("product") ? MedicineType::product : MedicineType::compound,
            unlessBlank(m.scientificName),
            m.isControlled,
            unlessBlank(m.controlledCategory)};
}

QList<DrugInteraction> dedupeDrugInteractions(const DrugInteractionAnswer& answer)
{
    // A key carries only an id, so its drug's name has to come from an entry under another key; if
    // there is none, the name stays empty.
    QHash<qint64, QString> names;
    for (const auto& [key, entries] : answer) {
        for (const DrugInteractionEntryModel& entry : entries)
            names.insert(entry.drugId, entry.drugName);
    }
    QList<DrugInteraction> out;
    QSet<QString> seen;
    for (const auto& [key, entries] : answer) {
        for (const DrugInteractionEntryModel& entry : entries) {
            // Ordering the ids makes both directions equal: key 7 with entry 3 and key 3 with
            // entry 7 both give "3-7".
            const qint64 low = std::min(key, entry.drugId);
            const qint64 high = std::max(key, entry.drugId);
            const QString pair = QString::number(low) + u'-' + QString::number(high);
            if (seen.contains(pair))
                continue;
            seen.insert(pair);
            out.append({names.value(low), names.value(high), entry.description, entry.effectType});
        }
    }
    return out;
}

} // namespace orv
