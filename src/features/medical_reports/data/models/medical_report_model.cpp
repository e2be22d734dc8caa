/*
 * Turns the service's JSON answers into model structs, and those into domain entities. Each
 * fromJson reads an object view field by field and puts a default in place of absent text, so the
 * toEntity methods need no null checks; language and status stay raw text until toEntity makes
 * them enums.
 */
#include "features/medical_reports/data/models/medical_report_model.h"

namespace orv {

MedicalReportModel MedicalReportModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    MedicalReportModel m;
    m.id = o["id"].int64();
    m.visitId = o["visit_id"].int64();
    m.patientId = o["patient_id"].int64();
    m.clinicId = o["clinic_id"].int64();
    m.title = o["title"].optString().value_or(QString());
    m.language = o["language"].optString().value_or(QStringLiteral("en"));
    m.body = o["body"].optString().value_or(QString());
    m.status = o["status"].optString().value_or(QStringLiteral("unsigned"));
    m.createdAt = o["created_at"].optString().value_or(QString());
    // No fallback for these two: an absent time or token stays nullopt instead of becoming an
    // empty string.
    m.signedAt = o["signed_at"].optString();
    m.token = o["token"].optString();
    return m;
}

MedicalReport MedicalReportModel::toEntity() const
{
    // Filled by position, so the order must follow the fields of MedicalReport; clinicId is
    // dropped, as the entity has no such field.
    return MedicalReport{id,   visitId, patientId, title, reportLanguageFromApi(language), body,
                         reportStatusFromApi(status), createdAt, signedAt, token};
}

MedicalReportTemplateModel MedicalReportTemplateModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    MedicalReportTemplateModel m;
    // Either id may be absent, and isEditable() then answers false.
    m.id = o["id"].optInt64();
    m.clinicId = o["clinic_id"].optInt64();
    m.title = o["title"].optString().value_or(QString());
    m.body = o["body"].optString().value_or(QString());
    m.createdAt = o["created_at"].optString().value_or(QString());
    return m;
}

MedicalReportTemplate MedicalReportTemplateModel::toEntity() const
{
    return MedicalReportTemplate{id, clinicId, title, body};
}

ReportDraftModel ReportDraftModel::fromJson(const JsonView& json)
{
    const JsonView o = json.object();
    return ReportDraftModel{o["title"].optString().value_or(QString()), o["body"].optString().value_or(QString())};
}

} // namespace orv
