#pragma once
#include "features/lab_referrals/domain/repositories/lab_referral_repository.h"

#include <memory>

namespace orv {

// Each use case forwards its arguments unchanged to the repository.

class GetPatientLabReferralsUseCase {
public:
    explicit GetPatientLabReferralsUseCase(std::shared_ptr<LabReferralRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<QList<LabReferral>>> call(qint64 patientId)
    {
        auto repository = repository_;
        co_return co_await repository->getReferralsForPatient(patientId);
    }

private:
    std::shared_ptr<LabReferralRepository> repository_;
};

class GetLabsUseCase {
public:
    explicit GetLabsUseCase(std::shared_ptr<LabReferralRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<QList<Lab>>> call()
    {
        auto repository = repository_;
        co_return co_await repository->getLabs();
    }

private:
    std::shared_ptr<LabReferralRepository> repository_;
};

class GetLabTestsUseCase {
public:
    explicit GetLabTestsUseCase(std::shared_ptr<LabReferralRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<QList<LabTest>>> call(qint64 labId)
    {
        auto repository = repository_;
        co_return co_await repository->getLabTests(labId);
    }

private:
    std::shared_ptr<LabReferralRepository> repository_;
};

class CreateLabReferralUseCase {
public:
    explicit CreateLabReferralUseCase(std::shared_ptr<LabReferralRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<LabReferral>> call(qint64 labId, QList<LabReferralLineItem> lineItems, QString notes, qint64 patientId,
                                          LabReferralUrgency urgency, std::optional<qint64> visitId)
    {
        auto repository = repository_;
        co_return co_await repository->createReferral(labId, std::move(lineItems), std::move(notes), patientId, urgency, visitId);
    }

private:
    std::shared_ptr<LabReferralRepository> repository_;
};

class GetLabReferralUseCase {
public:
    explicit GetLabReferralUseCase(std::shared_ptr<LabReferralRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<LabReferral>> call(qint64 referralId)
    {
        auto repository = repository_;
        co_return co_await repository->getReferral(referralId);
    }

private:
    std::shared_ptr<LabReferralRepository> repository_;
};

class RevokeLabReferralUseCase {
public:
    explicit RevokeLabReferralUseCase(std::shared_ptr<LabReferralRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<void>> call(qint64 referralId)
    {
        auto repository = repository_;
        co_return co_await repository->revokeReferral(referralId);
    }

private:
    std::shared_ptr<LabReferralRepository> repository_;
};

class CreateLabUseCase {
public:
    explicit CreateLabUseCase(std::shared_ptr<LabReferralRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<Lab>> call(QString name, QString phone)
    {
        auto repository = repository_;
        co_return co_await repository->createLab(std::move(name), std::move(phone));
    }

private:
    std::shared_ptr<LabReferralRepository> repository_;
};

class CreateLabTestUseCase {
public:
    explicit CreateLabTestUseCase(std::shared_ptr<LabReferralRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<LabTest>> call(QString code, QString name)
    {
        auto repository = repository_;
        co_return co_await repository->createTest(std::move(code), std::move(name));
    }

private:
    std::shared_ptr<LabReferralRepository> repository_;
};

class AttachLabTestUseCase {
public:
    explicit AttachLabTestUseCase(std::shared_ptr<LabReferralRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<void>> call(qint64 labId, qint64 testId)
    {
        auto repository = repository_;
        co_return co_await repository->attachTest(labId, testId);
    }

private:
    std::shared_ptr<LabReferralRepository> repository_;
};

class DetachLabTestUseCase {
public:
    explicit DetachLabTestUseCase(std::shared_ptr<LabReferralRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<void>> call(qint64 labId, qint64 testId)
    {
        auto repository = repository_;
        co_return co_await repository->detachTest(labId, testId);
    }

private:
    std::shared_ptr<LabReferralRepository> repository_;
};

class GetLabAttachmentUrlUseCase {
public:
    explicit GetLabAttachmentUrlUseCase(std::shared_ptr<LabReferralRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<QString>> call(qint64 attachmentId, qint64 referralId)
    {
        auto repository = repository_;
        co_return co_await repository->getAttachmentDownloadUrl(attachmentId, referralId);
    }

private:
    std::shared_ptr<LabReferralRepository> repository_;
};

class SearchLabTestsUseCase {
public:
    explicit SearchLabTestsUseCase(std::shared_ptr<LabReferralRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<Result<QList<LabTest>>> call(QString query)
    {
        auto repository = repository_;
        co_return co_await repository->searchTests(std::move(query));
    }

private:
    std::shared_ptr<LabReferralRepository> repository_;
};

} // namespace orv
