/*
 * Turns the settings JSON into ClinicalSettings from the top down: the property picker with its
 * stages and their properties, then two tables of role permissions that share one row reader.
 * Parsing is strict, so a value of the wrong type ends the whole parse with an exception and no
 * half-filled settings come back. Descriptions that are null or absent, and roles the app doesn't
 * know, are let through.
 */
#include "features/clinical_settings/data/models/clinical_settings_model.h"

namespace orv {

namespace {

// Null or absent gives the empty text; any other type is malformed.
QString description(const JsonView& json) { return json.optString().value_or(QString()); }

PropertyOffer propertyFromJson(const JsonView& json)
{
    // Called only for its type check, as in the other readers: a value that isn't an object fails
    // here, before a key is looked up.
    json.object();
    PropertyOffer p;
    p.propertyKey = json["property_key"].string();
    p.labelEn = json["label_en"].string();
    p.labelAr = json["label_ar"].string();
    p.descriptionEn = description(json["description_en"]);
    p.descriptionAr = description(json["description_ar"]);
    // Read and dropped, like "default_on" below: PropertyOffer takes neither, but a wrong type in
    // either still rejects the document.
    json["collection"].string();
    p.collected = json["collected"].boolean();
    json["default_on"].boolean();
    p.relevance = propertyRelevanceFromWire(json["relevance"].string());
    return p;
}

CollectedStage stageFromJson(const JsonView& json)
{
    json.object();
    CollectedStage s;
    s.stage = json["stage"].string();
    s.labelEn = json["label_en"].string();
    s.labelAr = json["label_ar"].string();
    for (const JsonView& p : json["properties"].array())
        s.properties.push_back(propertyFromJson(p));
    return s;
}

// Serves both tables, which differ only in the key that names the row: "stage" or "collection".
PermissionRow rowFromJson(const JsonView& json, const char* keyName)
{
    json.object();
    PermissionRow row;
    row.key = json[keyName].string();
    row.labelEn = json["label_en"].string();
    row.labelAr = json["label_ar"].string();
    row.descriptionEn = description(json["description_en"]);
    row.descriptionAr = description(json["description_ar"]);
    for (const JsonView& cell : json["cells"].array()) {
        cell.object();
        const std::optional<ClinicRole> role = clinicRoleFromWire(cell["role"].string());
        // An unknown role costs its cell, not the row: three cells with one unknown role leave
        // two, in their order. Find cells by role, then, not by position. The skipped cell's flags
        // are not read, so their types go unchecked.
        if (!role)
            continue;
        row.cells.push_back(RoleCell{*role, cell["granted"].boolean(), cell["default"].boolean(),
                                     cell["forced"].boolean()});
    }
    return row;
}

} // namespace

ClinicalSettings ClinicalSettingsModel::fromJson(const JsonView& json)
{
    json.object();
    ClinicalSettings settings;
    const JsonView picker = json["collected_properties"];
    picker.object();
    settings.inheritsDefaults = picker["inherits_defaults"].boolean();
    for (const JsonView& s : picker["stages"].array())
        settings.collectedStages.push_back(stageFromJson(s));
    // Not the "stages" inside the picker read above: those list properties to collect, these hold
    // role cells. Rows keep the document's order.
    for (const JsonView& r : json["stages"].array())
        settings.stageRows.push_back(rowFromJson(r, "stage"));
    for (const JsonView& r : json["collections"].array())
        settings.collectionRows.push_back(rowFromJson(r, "collection"));
    return settings;
}

} // namespace orv
