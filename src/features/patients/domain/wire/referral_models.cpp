#include "features/patients/domain/wire/referral_models.h"

namespace orv {

namespace {

QString text(const JsonView& o, const char* key, const char* fallback = "")
{
    return o[key].optString().value_or(QString::fromLatin1(fallback));
}

QList<qint64> integers(const JsonView& value)
{
    QList<qint64> out;
    if (auto items = value.optArray()) {
        for (const JsonView& item : *items)
            out << item.int64();
    }
    return out;
}

} // namespace

ReferralNoteModel ReferralNoteModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    return {o["id"].int64(), text(o, "content"), text(o, "author_phone"), text(o, "author_display"),
            o["created_at"].string()};
}

ReferralAttachmentModel ReferralAttachmentModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    return {o["id"].int64(),           text(o, "file_name"),      text(o, "mime_type"),
            text(o, "author_phone"),   text(o, "author_display"), o["created_at"].string()};
}

ReferralModel ReferralModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    ReferralModel r;
    r.id = o["id"].int64();
    r.contactId = o["contact_id"].int64();
    r.contactName = text(o, "contact_name");
    r.patientId = o["patient_id"].int64();
    r.patientName = text(o, "patient_name");
    // A missing urgency or state is not known: never read as normal or sent.
    r.urgency = text(o, "urgency");
    r.letter = text(o, "letter");
    r.state = text(o, "state");
    r.token = o["token"].optString();
    r.expiresAt = o["expires_at"].optString();
    r.createdAt = o["created_at"].string();
    r.sharedVisits = integers(o["shared_visits"]);
    r.snapshotErasedAt = o["snapshot_erased_at"].optString();
    r.sharedAttachments = integers(o["shared_attachments"]);
    if (auto notes = o["notes"].optArray()) {
        for (const JsonView& n : *notes)
            r.notes << ReferralNoteModel::fromJson(n);
    }
    if (auto attachments = o["attachments"].optArray()) {
        for (const JsonView& a : *attachments)
            r.attachments << ReferralAttachmentModel::fromJson(a);
    }
    return r;
}

} // namespace orv
