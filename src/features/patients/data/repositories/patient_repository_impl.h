/*
 * Declares the repository that works through a remote data source and the clinic preferences. It
 * keeps no patient data, only its two collaborators, so calls share no results and can be made in
 * any order. The clinic is looked up when an operation starts, which is why it appears in no
 * signature here although the data source requires it.
 */
#pragma once
#include "features/patients/data/datasources/patient_remote_data_source.h"
#include "features/patients/domain/repositories/patient_repository.h"

#include <memory>

namespace orv {

// Enough for a shared_ptr member; the source file includes the full type to call it.
class ClinicPreferencesService;

class PatientRepositoryImpl final : public PatientRepository {
public:
    // Both pointers must be non-null, since operations dereference them without a test. Keep the
    // repository alive until its tasks finish: a member coroutine holds a plain this pointer,
    // which does not extend the lifetime of the object.
    PatientRepositoryImpl(std::shared_ptr<PatientRemoteDataSource> remote,
                          std::shared_ptr<ClinicPreferencesService> preferences)
        : remote_(std::move(remote)), preferences_(std::move(preferences))
    {
    }

    QCoro::Task<Result<PatientsPage>> getPatients(int page, std::optional<QString> orderBy,
                                                  std::optional<QString> orderDir) override;
    QCoro::Task<Result<QList<Patient>>> search(QString query) override;
    QCoro::Task<Result<QList<PatientProfile>>> searchProfiles(QString query) override;
    QCoro::Task<Result<Patient>> create(QString fullName, QString gender, QString phone,
                                        std::optional<int> age) override;
    QCoro::Task<Result<PatientProfile>> updateBasicInfo(qint64 patientId, std::optional<QString> fullName,
                                                        std::optional<QString> gender,
                                                        std::optional<QString> phone) override;
    QCoro::Task<Result<PatientFullProfile>> getPatientProfile(qint64 patientId) override;
    QCoro::Task<Result<Visit>> closeVisit(qint64 patientId, qint64 visitId, QDateTime closedAt) override;
    QCoro::Task<Result<Visit>> updateVisitTitle(qint64 patientId, qint64 visitId,
                                                std::optional<QString> title) override;
    QCoro::Task<Result<void>> deleteVisit(qint64 patientId, qint64 visitId) override;
    QCoro::Task<Result<VisitAttachment>> uploadVisitAttachment(qint64 patientId, qint64 visitId, QString fileName,
                                                               QString filePath, qint64 fileSize) override;
    QCoro::Task<Result<void>> deleteVisitAttachment(qint64 patientId, qint64 visitId, qint64 attachmentId) override;
    QCoro::Task<Result<QString>> getVisitAttachmentUrl(qint64 patientId, qint64 visitId, qint64 attachmentId) override;
    QCoro::Task<Result<QList<PatientAttachment>>> getPatientAttachments(qint64 patientId) override;
    QCoro::Task<Result<void>> uploadPatientAttachment(qint64 patientId, QString fileName, QString filePath,
                                                      qint64 fileSize) override;
    QCoro::Task<Result<void>> deletePatientAttachment(qint64 patientId, QString uuid) override;
    QCoro::Task<Result<QString>> getPatientAttachmentUrl(qint64 patientId, QString uuid) override;

private:
    // Held through the interface, so another implementation can be supplied without changing this
    // class.
    std::shared_ptr<PatientRemoteDataSource> remote_;
    // Read afresh by every operation, so a newly selected clinic applies from the next call on.
    std::shared_ptr<ClinicPreferencesService> preferences_;
};

} // namespace orv
