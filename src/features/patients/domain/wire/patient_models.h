#pragma once
#include "features/patients/domain/wire/referral_models.h"

#include "core/json/json_view.h"

#include <QList>
#include <QString>

#include <optional>

namespace orv {

// The service's patient answers, one to one; times stay texts until the
// mappers read them. fromJson throws JsonFormatError for a required key that
// is missing or of the wrong type (an integer must be a JSON integer, list
// elements must be objects); defaults fill only missing or null keys.
struct PatientModel {
    qint64 id = 0;
    QString fullName;
    QString phone;
    QString gender;
    std::optional<qint64> age;
    std::optional<QString> dateOfBirth;
    std::optional<QString> lastVisitAt;
    static PatientModel fromJson(const JsonView& json);
};

struct VisitNoteModel {
    qint64 id = 0;
    qint64 visit = 0;
    qint64 author = 0;
    QString body;
    QString createdAt;
    QString lastUpdated;
    static VisitNoteModel fromJson(const JsonView& json);
};

struct VisitAttachmentModel {
    qint64 id = 0;
    qint64 visit = 0;
    qint64 uploadedBy = 0;
    QString fileName;
    QString mimeType;
    qint64 fileSize = 0;
    std::optional<QString> label;
    std::optional<QString> description;
    QString createdAt;
    static VisitAttachmentModel fromJson(const JsonView& json);
};

struct VisitModel {
    qint64 id = 0;
    qint64 patient = 0;
    qint64 clinic = 0;
    qint64 createdBy = 0;
    std::optional<QString> title;
    std::optional<QString> titleOverriddenAt;
    QString createdAt;
    std::optional<QString> closedAt;
    QList<VisitNoteModel> notes;
    QList<VisitAttachmentModel> attachments;
    static VisitModel fromJson(const JsonView& json);
};

struct PatientFullProfileModel {
    qint64 id = 0;
    QString fullName;
    QString phone;
    QString gender;
    std::optional<qint64> age;
    std::optional<QString> dateOfBirth;
    qint64 clinic = 0;
    QList<VisitModel> visits;
    QList<ReferralModel> referrals;
    static PatientFullProfileModel fromJson(const JsonView& json);
};

struct PatientAttachmentModel {
    qint64 id = 0;
    QString source;
    QString uuid;
    QString fileName;
    QString createdAt;
    std::optional<QString> mimeType;
    std::optional<qint64> fileSize;
    std::optional<qint64> uploadedByUserId;
    std::optional<QString> uploadedByDisplay;
    std::optional<QString> label;
    std::optional<QString> description;
    static PatientAttachmentModel fromJson(const JsonView& json);
};

struct UploadUrlModel {
    QString storageKey;
    QString uploadUrl;
    static UploadUrlModel fromJson(const JsonView& json);
};

// One page of GET "/{clinic}/patients/".
struct PatientsPageModel {
    QList<PatientModel> results;
    qint64 total = 0;
    qint64 page = 0;
    qint64 pageSize = 0;
    static PatientsPageModel fromJson(const JsonView& json);
};

// Every element of a bare JSON list read by `read`.
template <typename Model>
QList<Model> modelsFromJsonList(const JsonView& json)
{
    QList<Model> out;
    for (const JsonView& item : json.array())
        out << Model::fromJson(item);
    return out;
}

} // namespace orv
