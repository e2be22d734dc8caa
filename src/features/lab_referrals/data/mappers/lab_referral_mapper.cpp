/*
 * Turns the models of a referral into domain entities, and a line item back into request JSON. The
 * referral mapper copies the plain fields and calls the line, note and attachment mappers for its
 * lists, keeping their order. Lab id, patient id and token stay in the model.
 */
#include "features/lab_referrals/data/mappers/lab_referral_mapper.h"

namespace orv {

LabReferralLineItem LabReferralLineItemModelMapper::toEntity(const LabReferralLineItemModel& model)
{
    return LabReferralLineItem{model.labTest, model.testName, model.testNameOverride, model.notes};
}

LabNote LabNoteModelMapper::toEntity(const LabNoteModel& model) { return LabNote{model.content, model.createdAt}; }

LabAttachment LabAttachmentModelMapper::toEntity(const LabAttachmentModel& model)
{
    return LabAttachment{model.id, model.fileName};
}

LabReferral LabReferralModelMapper::toEntity(const LabReferralModel& model)
{
    LabReferral r;
    r.id = model.id;
    r.labName = model.labName;
    r.visitId = model.visitId;
    r.urgency = labReferralUrgencyFromApi(model.urgency);
    r.notes = model.notes;
    r.status = labReferralStatusFromApi(model.status);
    // Keeps the service's own text when no enum value matches, so it is not lost; for a known
    // value the field stays at its default. The status below works alike.
    if (r.urgency == LabReferralUrgency::unknown)
        r.urgencyAsSent = model.urgency;
    if (r.status == LabReferralStatus::unknown)
        r.statusAsSent = model.status;
    r.expiresAt = model.expiresAt;
    r.createdAt = model.createdAt;
    for (const auto& line : model.lineItems)
        r.lineItems.append(LabReferralLineItemModelMapper::toEntity(line));
    for (const auto& note : model.labNotes)
        r.labNotes.append(LabNoteModelMapper::toEntity(note));
    for (const auto& file : model.labAttachments)
        r.labAttachments.append(LabAttachmentModelMapper::toEntity(file));
    return r;
}

Json LabReferralLineItemRequest::toRequestJson(const LabReferralLineItem& line)
{
    Json out = Json::object();
    // Asks whether the id is present, not what it is: an id of 0 would still be sent. Likewise an
    // override that is present but empty wins over the name.
    if (line.labTestId)
        out["lab_test_id"] = *line.labTestId;
    else
        out["test_name_override"] = toStd(line.testNameOverride.value_or(line.testName));
    if (line.notes) {
        // "  fasting " goes out as "fasting"; a note of blanks only leaves the key out.
        const QString notes = line.notes->trimmed();
        if (!notes.isEmpty())
            out["notes"] = toStd(notes);
    }
    return out;
}

} // namespace orv
