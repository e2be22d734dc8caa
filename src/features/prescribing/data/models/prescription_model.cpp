/*
 * Reads prescriptions and their lines out of the service's JSON and writes edited lines back as
 * request bodies. PrescriptionModel::fromJson hands each line item to the line reader, so one line
 * that does not read fails the whole prescription. Forms and frequencies stay plain text on the
 * way in; the request side turns coded values back into wire text.
 */
#include "features/prescribing/data/models/prescription_model.h"

namespace orv {

PrescriptionLineItemModel PrescriptionLineItemModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    PrescriptionLineItemModel m;
    m.id = o["id"].int64();
    m.drug = o["drug"].optInt64();
    // An absent name becomes an empty text, while the override below stays unset when it is
    // absent.
    m.drugName = o["drug_name"].optString().value_or(QString());
    m.drugNameOverride = o["drug_name_override"].optString();
    m.dose = o["dose"].optString().value_or(QString());
    m.dosageForm = o["dosage_form"].optString().value_or(QString());
    m.frequency = o["frequency"].optString().value_or(QString());
    m.duration = o["duration"].optString().value_or(QString());
    m.notes = o["notes"].optString().value_or(QString());
    return m;
}

PrescriptionModel PrescriptionModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    PrescriptionModel m;
    m.id = o["id"].int64();
    m.visit = o["visit"].int64();
    // Required and type-tested, though a prescription keeps no author.
    o["created_by"].int64();
    m.signedAt = o["signed_at"].optString();
    m.revokedAt = o["revoked_at"].optString();
    m.createdAt = o["created_at"].string();
    m.token = o["token"].optString();
    m.expiresAt = o["expires_at"].optString();
    if (auto lines = o["line_items"].optArray()) {
        for (const JsonView& line : *lines)
            m.lineItems.append(PrescriptionLineItemModel::fromJson(line));
    }
    return m;
}

Json PrescriptionLineItemRequest::toRequestJson(const PrescriptionLineItem& line)
{
    Json out = Json::object();
    out["dose"] = toStd(line.dose);
    out["dosage_form"] = toStd(drugFormWireValue(line.form));
    out["frequency"] = toStd(drugFrequencyWireValue(line.frequency));
    out["duration"] = toStd(line.duration);
    out["notes"] = toStd(line.notes);
    // One of the two keys is written, never both: a line with drug 7 sends drug_id 7 and neither
    // its name nor its override.
    if (line.drugId)
        out["drug_id"] = *line.drugId;
    else
        out["drug_name_override"] = toStd(line.drugNameOverride.value_or(line.drugName));
    return out;
}

} // namespace orv
