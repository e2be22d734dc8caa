/*
 * Reads a referral with its nested lines, notes and attachments from the service's JSON.
 * LabReferralModel::fromJson reads its own keys, then readList runs the nested model's fromJson
 * over each array. Nothing here catches an exception, so a bad required key in one nested item
 * fails the whole referral.
 */
#include "features/lab_referrals/data/models/lab_referral_model.h"

#include "core/json/service_time.h"

namespace orv {

namespace {

// Missing or null reads as empty.
template <typename Model>
QList<Model> readList(const JsonView& value)
{
    // Items keep the order of the array; without an array the loop runs over an empty vector.
    QList<Model> out;
    for (const JsonView& item : value.optArray().value_or(std::vector<JsonView>{}))
        out.append(Model::fromJson(item));
    return out;
}

} // namespace

LabReferralLineItemModel LabReferralLineItemModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    LabReferralLineItemModel m;
    m.id = o["id"].int64();
    // Left unset rather than 0 when there is no id, so a catalogue line can still be told from a
    // line by name when a request is built.
    m.labTest = o["lab_test"].optInt64();
    m.testName = o["test_name"].string();
    m.testNameOverride = o["test_name_override"].optString();
    m.notes = o["notes"].optString();
    return m;
}

LabNoteModel LabNoteModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    LabNoteModel m;
    m.id = o["id"].int64();
    m.content = o["content"].string();
    m.createdAt = readServiceTime(o["created_at"]);
    return m;
}

LabAttachmentModel LabAttachmentModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    LabAttachmentModel m;
    m.id = o["id"].int64();
    m.fileName = o["file_name"].string();
    m.storageKey = o["storage_key"].string();
    m.createdAt = readServiceTime(o["created_at"]);
    return m;
}

LabReferralModel LabReferralModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    LabReferralModel m;
    m.id = o["id"].int64();
    m.labId = o["lab_id"].int64();
    m.labName = o["lab_name"].optString().value_or(QString());
    m.patientId = o["patient_id"].int64();
    m.visitId = o["visit_id"].optInt64();
    // Urgency and status stay as text here and become enums in the mapper, so a value it does not
    // know does not fail the read.
    m.urgency = o["urgency"].string();
    m.notes = o["notes"].optString();
    m.status = o["status"].string();
    m.token = o["token"].string();
    m.expiresAt = readServiceTime(o["expires_at"]);
    m.createdAt = readServiceTime(o["created_at"]);
    m.lineItems = readList<LabReferralLineItemModel>(o["line_items"]);
    m.labNotes = readList<LabNoteModel>(o["lab_notes"]);
    m.labAttachments = readList<LabAttachmentModel>(o["lab_attachments"]);
    return m;
}

} // namespace orv
