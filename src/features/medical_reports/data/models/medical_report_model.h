#pragma once
#include "features/medical_reports/domain/entities/medical_report.h"

#include "core/json/json_view.h"

#include <QList>

namespace orv {

// Strict readers: a value of another JSON type than the one listed fails
// the whole answer with JsonFormatError; missing and null take the defaults.

struct MedicalReportModel {
    qint64 id = 0;
    qint64 visitId = 0;
    qint64 patientId = 0;
    qint64 clinicId = 0;
    QString title;
    QString language;
    QString body;
    QString status;
    QString createdAt;
    std::optional<QString> signedAt;
    std::optional<QString> token;

    static MedicalReportModel fromJson(const JsonView& json);
    MedicalReport toEntity() const;
};

struct MedicalReportTemplateModel {
    std::optional<qint64> id;
    std::optional<qint64> clinicId;
    QString title;
    QString body;
    QString createdAt;

    static MedicalReportTemplateModel fromJson(const JsonView& json);
    MedicalReportTemplate toEntity() const;
};

struct ReportDraftModel {
    QString title;
    QString body;

    static ReportDraftModel fromJson(const JsonView& json);
    ReportDraft toEntity() const { return ReportDraft{title, body}; }
};

// A list answer: a bare array, or an object whose "results" is the array
// (its other members ignored).
template <typename Model>
QList<Model> readModelList(const Json& answer)
{
    const JsonView root(answer);
    const JsonView items = answer.is_object() ? root["results"] : root;
    QList<Model> out;
    for (const JsonView& item : items.array())
        out.append(Model::fromJson(item));
    return out;
}

} // namespace orv
