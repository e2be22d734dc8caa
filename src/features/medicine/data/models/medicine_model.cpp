/*
 * Parses the search and interaction answers into models, throwing on malformed data instead of
 * skipping it. Absent optional texts fall back to defaults, but ids are required. Interaction keys
 * arrive as text and are converted to numeric ids before their entries are read.
 */
#include "features/medicine/data/models/medicine_model.h"

namespace orv {

namespace {

// A decimal integer as text, nothing else: no sign, space or fraction.
std::optional<qint64> decimalKey(const std::string& key)
{
    // Eighteen digits at most keep the sum below within qint64, whose largest value has nineteen.
    if (key.empty() || key.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : key) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // "407" grows as 4, 40, 407; leading zeros are accepted, so "007" gives 7.
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

MedicineModel MedicineModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    MedicineModel m;
    m.id = o["id"].int64();
    m.name = o["name"].optString().value_or(QString());
    // A missing type counts as a compound, the same result the mapper gives for an unknown one.
    m.type = o["type"].optString().value_or(QStringLiteral("compound"));
    m.scientificName = o["scientific_name"].optString();
    m.isControlled = o["is_controlled"].optBoolean().value_or(false);
    m.controlledCategory = o["controlled_category"].optString();
    return m;
}

DrugInteractionEntryModel DrugInteractionEntryModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    return {o["drug_id"].int64(), o["drug_name"].optString().value_or(QString()),
            o["description"].optString().value_or(QString()), o["effect_type"].optString().value_or(QString())};
}

QList<MedicineModel> medicineResultsFromJson(const Json& body)
{
    QList<MedicineModel> out;
    if (auto results = JsonView(body).object()["results"].optArray()) {
        for (const JsonView& item : *results)
            out.append(MedicineModel::fromJson(item));
    }
    return out;
}

DrugInteractionAnswer drugInteractionAnswerFromJson(const Json& body)
{
    DrugInteractionAnswer out;
    const JsonView results = JsonView(body).object()["results"];
    if (results.isNull())
        return out;
    // Called only for its type check. Without it an array would pass into the loop, where items()
    // yields its indexes "0", "1" as keys that would read as drug ids.
    results.object();
    // ordered_json keeps the answer's key order, which decides which entry
    // of a pair wins.
    for (const auto& [key, entries] : results.raw().items()) {
        // The key is added to the path so that a format error points at the list it came from.
        const JsonView list(entries, results.path() + u'.' + toQString(key));
        const auto id = decimalKey(key);
        // This has to throw before the id is dereferenced below.
        if (!id)
            list.fail(QStringLiteral("key is not a drug id"));
        QList<DrugInteractionEntryModel> models;
        for (const JsonView& entry : list.array())
            models.append(DrugInteractionEntryModel::fromJson(entry));
        out.append({*id, std::move(models)});
    }
    return out;
}

} // namespace orv
