/*
 * Reads one contact from JSON; an absent specialty or notes becomes empty and an absent source
 * "clinic".
 */
#include "features/contacts/data/models/contact_model.h"

namespace orv {

ContactModel ContactModel::fromJson(const JsonView& json)
{
    // The result is dropped; the call only checks that the value is an object.
    json.object();
    return ContactModel{
        .id = json["id"].int64(),
        .phone = json["phone"].string(),
        .name = json["name"].string(),
        .specialty = json["specialty"].optString().value_or(QString()),
        .notes = json["notes"].optString().value_or(QString()),
        .source = json["source"].optString().value_or(QStringLiteral("clinic")),
    };
}

} // namespace orv
