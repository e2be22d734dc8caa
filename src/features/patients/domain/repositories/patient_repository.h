/*
 * Sets out the patient operations in terms of domain entities, so a caller handles no wire model,
 * HTTP error or clinic id. Operations are asynchronous and report failure through Result, which
 * must be tested before its value is used. Identifiers link them: a list or search gives the
 * patient id, the profile gives visits and their attachments, and the document list gives the
 * uuids that the document calls take.
 */
#pragma once
#include "features/patients/domain/entities/patient.h"

#include "core/error/result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace orv {

// The one road to the service's patient endpoints. Every operation works in
// the selected clinic ("NO_CLINIC_SELECTED", nothing sent, without one) and
// asks the service again; nothing is cached.
class PatientRepository {
public:
    // Allows an implementation to be destroyed through this interface.
    virtual ~PatientRepository() = default;

    virtual QCoro::Task<Result<PatientsPage>> getPatients(int page, std::optional<QString> orderBy,
                                                          std::optional<QString> orderDir) = 0;
    // Returns short patients; searchProfiles gives the same matches with age, date of birth and
    // last visit.
    virtual QCoro::Task<Result<QList<Patient>>> search(QString query) = 0;
    virtual QCoro::Task<Result<QList<PatientProfile>>> searchProfiles(QString query) = 0;
    virtual QCoro::Task<Result<Patient>> create(QString fullName, QString gender, QString phone,
                                                std::optional<int> age) = 0;
    virtual QCoro::Task<Result<PatientProfile>> updateBasicInfo(qint64 patientId, std::optional<QString> fullName,
                                                                std::optional<QString> gender,
                                                                std::optional<QString> phone) = 0;
    virtual QCoro::Task<Result<PatientFullProfile>> getPatientProfile(qint64 patientId) = 0;
    virtual QCoro::Task<Result<Visit>> closeVisit(qint64 patientId, qint64 visitId, QDateTime closedAt) = 0;
    // The title is optional, so absent and empty are separate requests.
    virtual QCoro::Task<Result<Visit>> updateVisitTitle(qint64 patientId, qint64 visitId,
                                                        std::optional<QString> title) = 0;
    virtual QCoro::Task<Result<void>> deleteVisit(qint64 patientId, qint64 visitId) = 0;
    // Returns the new attachment, so the caller can add it to the visit it holds.
    virtual QCoro::Task<Result<VisitAttachment>> uploadVisitAttachment(qint64 patientId, qint64 visitId,
                                                                       QString fileName, QString filePath,
                                                                       qint64 fileSize) = 0;
    virtual QCoro::Task<Result<void>> deleteVisitAttachment(qint64 patientId, qint64 visitId, qint64 attachmentId) = 0;
    virtual QCoro::Task<Result<QString>> getVisitAttachmentUrl(qint64 patientId, qint64 visitId,
                                                               qint64 attachmentId) = 0;
    // Only the documents whose source is the patient, in the service's order.
    virtual QCoro::Task<Result<QList<PatientAttachment>>> getPatientAttachments(qint64 patientId) = 0;
    virtual QCoro::Task<Result<void>> uploadPatientAttachment(qint64 patientId, QString fileName, QString filePath,
                                                              qint64 fileSize) = 0;
    // Takes the document's uuid, not the numeric id that PatientAttachment also carries.
    virtual QCoro::Task<Result<void>> deletePatientAttachment(qint64 patientId, QString uuid) = 0;
    virtual QCoro::Task<Result<QString>> getPatientAttachmentUrl(qint64 patientId, QString uuid) = 0;
};

} // namespace orv
