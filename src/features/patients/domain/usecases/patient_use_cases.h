#pragma once
#include "features/patients/domain/repositories/patient_repository.h"

#include "core/async/repository_use_case.h"

#include <memory>

namespace orv {

// Each use case forwards its arguments to one repository operation.
using PatientUseCase = RepositoryUseCase<PatientRepository>;

class GetPatientsUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    // Every page the list asks for holds this many rows.
    static constexpr int pageSize = 20;

    QCoro::Task<Result<PatientsPage>> call(int page, std::optional<QString> orderBy = {}, std::optional<QString> orderDir = {})
    {
        return keepAlive(repository_, repository_->getPatients(page, std::move(orderBy), std::move(orderDir)));
    }
};

class SearchPatientsUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<QList<Patient>>> call(QString query)
    {
        return keepAlive(repository_, repository_->search(std::move(query)));
    }
};

class SearchPatientProfilesUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<QList<PatientProfile>>> call(QString query)
    {
        return keepAlive(repository_, repository_->searchProfiles(std::move(query)));
    }
};

class CreatePatientUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<Patient>> call(QString fullName, QString gender, QString phone, std::optional<int> age = {})
    {
        return keepAlive(repository_, repository_->create(std::move(fullName), std::move(gender), std::move(phone), age));
    }
};

class UpdatePatientBasicInfoUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<PatientProfile>> call(qint64 patientId, std::optional<QString> fullName, std::optional<QString> gender, std::optional<QString> phone)
    {
        return keepAlive(repository_, repository_->updateBasicInfo(patientId, std::move(fullName), std::move(gender), std::move(phone)));
    }
};

class GetPatientProfileUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<PatientFullProfile>> call(qint64 patientId)
    {
        return keepAlive(repository_, repository_->getPatientProfile(patientId));
    }
};

class CloseVisitUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<Visit>> call(qint64 patientId, qint64 visitId, QDateTime closedAt)
    {
        return keepAlive(repository_, repository_->closeVisit(patientId, visitId, std::move(closedAt)));
    }
};

class UpdateVisitTitleUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<Visit>> call(qint64 patientId, qint64 visitId, std::optional<QString> title)
    {
        return keepAlive(repository_, repository_->updateVisitTitle(patientId, visitId, std::move(title)));
    }
};

class DeleteVisitUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<void>> call(qint64 patientId, qint64 visitId)
    {
        return keepAlive(repository_, repository_->deleteVisit(patientId, visitId));
    }
};

class UploadVisitAttachmentUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<VisitAttachment>> call(qint64 patientId, qint64 visitId, QString fileName, QString filePath, qint64 fileSize)
    {
        return keepAlive(repository_, repository_->uploadVisitAttachment(patientId, visitId, std::move(fileName), std::move(filePath), fileSize));
    }
};

class DeleteVisitAttachmentUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<void>> call(qint64 patientId, qint64 visitId, qint64 attachmentId)
    {
        return keepAlive(repository_, repository_->deleteVisitAttachment(patientId, visitId, attachmentId));
    }
};

class GetVisitAttachmentUrlUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<QString>> call(qint64 patientId, qint64 visitId, qint64 attachmentId)
    {
        return keepAlive(repository_, repository_->getVisitAttachmentUrl(patientId, visitId, attachmentId));
    }
};

class GetPatientAttachmentsUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<QList<PatientAttachment>>> call(qint64 patientId)
    {
        return keepAlive(repository_, repository_->getPatientAttachments(patientId));
    }
};

class UploadPatientAttachmentUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<void>> call(qint64 patientId, QString fileName, QString filePath, qint64 fileSize)
    {
        return keepAlive(repository_, repository_->uploadPatientAttachment(patientId, std::move(fileName), std::move(filePath), fileSize));
    }
};

class DeletePatientAttachmentUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<void>> call(qint64 patientId, QString uuid)
    {
        return keepAlive(repository_, repository_->deletePatientAttachment(patientId, std::move(uuid)));
    }
};

class GetPatientAttachmentUrlUseCase : public PatientUseCase {
public:
    using PatientUseCase::RepositoryUseCase;
    QCoro::Task<Result<QString>> call(qint64 patientId, QString uuid)
    {
        return keepAlive(repository_, repository_->getPatientAttachmentUrl(patientId, std::move(uuid)));
    }
};

} // namespace orv
