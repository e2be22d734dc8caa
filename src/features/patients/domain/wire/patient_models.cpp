#include "features/patients/domain/wire/patient_models.h"

namespace orv {

namespace {

QString patientModelsText(const JsonView& o, const char* key, const char* fallback = "")
{
    return o[key].optString().value_or(QString::fromLatin1(fallback));
}

template <typename Model>
QList<Model> optModels(const JsonView& value)
{
    QList<Model> out;
    if (auto items = value.optArray()) {
        for (const JsonView& item : *items)
            out << Model::fromJson(item);
    }
    return out;
}

} // namespace

PatientModel PatientModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    return {o["id"].int64(),           o["full_name"].string(),          o["phone"].string(),
            patientModelsText(o, "gender"), o["age"].optInt64(),              o["date_of_birth"].optString(),
            o["last_visit_at"].optString()};
}

VisitNoteModel VisitNoteModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    return {o["id"].int64(),          o["visit"].int64(),       o["author"].int64(), patientModelsText(o, "body"),
            o["created_at"].string(), o["last_updated"].string()};
}

VisitAttachmentModel VisitAttachmentModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    return {o["id"].int64(),
            o["visit"].int64(),
            o["uploaded_by"].int64(),
            patientModelsText(o, "file_name"),
            patientModelsText(o, "mime_type"),
            o["file_size"].optInt64().value_or(0),
            o["label"].optString(),
            o["description"].optString(),
            o["created_at"].string()};
}

VisitModel VisitModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    VisitModel v;
    v.id = o["id"].int64();
    v.patient = o["patient"].int64();
    v.clinic = o["clinic"].int64();
    v.createdBy = o["created_by"].int64();
    v.title = o["title"].optString();
    v.titleOverriddenAt = o["title_overridden_at"].optString();
    v.createdAt = o["created_at"].string();
    v.closedAt = o["closed_at"].optString();
    v.notes = optModels<VisitNoteModel>(o["notes"]);
    v.attachments = optModels<VisitAttachmentModel>(o["attachments"]);
    return v;
}

PatientFullProfileModel PatientFullProfileModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    PatientFullProfileModel p;
    p.id = o["id"].int64();
    p.fullName = o["full_name"].string();
    p.phone = patientModelsText(o, "phone");
    p.gender = patientModelsText(o, "gender");
    p.age = o["age"].optInt64();
    p.dateOfBirth = o["date_of_birth"].optString();
    p.clinic = o["clinic"].int64();
    p.visits = optModels<VisitModel>(o["visits"]);
    p.referrals = optModels<ReferralModel>(o["referrals"]);
    return p;
}

PatientAttachmentModel PatientAttachmentModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    PatientAttachmentModel a;
    a.id = o["id"].int64();
    a.source = patientModelsText(o, "source");
    a.uuid = o["uuid"].string();
    (void)o["visit_id"].optInt64(); // read for its type, not kept
    a.fileName = patientModelsText(o, "file_name");
    a.createdAt = o["created_at"].string();
    a.mimeType = o["mime_type"].optString();
    a.fileSize = o["file_size"].optInt64();
    a.uploadedByUserId = o["uploaded_by_user_id"].optInt64();
    a.uploadedByDisplay = o["uploaded_by_display"].optString();
    a.label = o["label"].optString();
    a.description = o["description"].optString();
    return a;
}

UploadUrlModel UploadUrlModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    return {o["storage_key"].string(), o["upload_url"].string()};
}

PatientsPageModel PatientsPageModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    PatientsPageModel page;
    for (const JsonView& row : o["results"].array())
        page.results << PatientModel::fromJson(row);
    page.total = o["total"].int64();
    page.page = o["page"].int64();
    page.pageSize = o["page_size"].int64();
    return page;
}

} // namespace orv
