/*
 * Gives each repository operation its own small callable type, so that a consumer such as the bloc
 * can be handed just the operations it uses. A call starts the repository's coroutine and passes
 * the resulting task, with the repository pointer, to keepAlive. The pointer goes along because a
 * member coroutine holds only a bare `this`, which does not own the repository.
 */
#pragma once
#include "features/lab_referrals/domain/repositories/lab_referral_repository.h"

#include "core/async/repository_use_case.h"

namespace orv {

// Each use case forwards its arguments unchanged to the repository.
using LabReferralUseCase = RepositoryUseCase<LabReferralRepository>;

// The using-declaration inherits the base's constructors, so this class and its siblings need none
// of their own.
class GetPatientLabReferralsUseCase : public LabReferralUseCase {
public:
    using LabReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<QList<LabReferral>>> call(qint64 patientId) { return keepAlive(repository_, repository_->getReferralsForPatient(patientId)); }
};

class GetLabsUseCase : public LabReferralUseCase {
public:
    using LabReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<QList<Lab>>> call() { return keepAlive(repository_, repository_->getLabs()); }
};

// Serves both the first load of a lab's menu and the silent reload after a test was attached.
class GetLabTestsUseCase : public LabReferralUseCase {
public:
    using LabReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<QList<LabTest>>> call(qint64 labId) { return keepAlive(repository_, repository_->getLabTests(labId)); }
};

// The list and strings are taken by value and moved on, so a caller that moves them in pays for no
// copy. The idempotency key must be the same for a retry of the same send.
class CreateLabReferralUseCase : public LabReferralUseCase {
public:
    using LabReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<LabReferral>> call(qint64 labId, QList<LabReferralLineItem> lineItems, QString notes, qint64 patientId,
                                          LabReferralUrgency urgency, std::optional<qint64> visitId, QString idempotencyKey) { return keepAlive(repository_, repository_->createReferral(labId, std::move(lineItems), std::move(notes), patientId, urgency, visitId, std::move(idempotencyKey))); }
};

// Reads one referral; the bloc uses it for a refresh and again after a revoke.
class GetLabReferralUseCase : public LabReferralUseCase {
public:
    using LabReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<LabReferral>> call(qint64 referralId) { return keepAlive(repository_, repository_->getReferral(referralId)); }
};

// Success carries no referral, so a caller that wants the service's new state follows with
// GetLabReferralUseCase.
class RevokeLabReferralUseCase : public LabReferralUseCase {
public:
    using LabReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<void>> call(qint64 referralId) { return keepAlive(repository_, repository_->revokeReferral(referralId)); }
};

class CreateLabUseCase : public LabReferralUseCase {
public:
    using LabReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<Lab>> call(QString name, QString phone) { return keepAlive(repository_, repository_->createLab(std::move(name), std::move(phone))); }
};

// Affects the shared catalogue only; AttachLabTestUseCase is the second step that puts the test on
// a menu.
class CreateLabTestUseCase : public LabReferralUseCase {
public:
    using LabReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<LabTest>> call(QString code, QString name) { return keepAlive(repository_, repository_->createTest(std::move(code), std::move(name))); }
};

class AttachLabTestUseCase : public LabReferralUseCase {
public:
    using LabReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<void>> call(qint64 labId, qint64 testId) { return keepAlive(repository_, repository_->attachTest(labId, testId)); }
};

// Takes a test off one lab's menu, by lab id and test id.
class DetachLabTestUseCase : public LabReferralUseCase {
public:
    using LabReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<void>> call(qint64 labId, qint64 testId) { return keepAlive(repository_, repository_->detachTest(labId, testId)); }
};

class GetLabAttachmentUrlUseCase : public LabReferralUseCase {
public:
    using LabReferralUseCase::RepositoryUseCase;
    // Attachment id first, referral id second. LabReferralBloc::resolveAttachmentUrl takes them
    // the other way round, so mind the order when calling across.
    QCoro::Task<Result<QString>> call(qint64 attachmentId, qint64 referralId) { return keepAlive(repository_, repository_->getAttachmentDownloadUrl(attachmentId, referralId)); }
};

class SearchLabTestsUseCase : public LabReferralUseCase {
public:
    using LabReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<QList<LabTest>>> call(QString query) { return keepAlive(repository_, repository_->searchTests(std::move(query))); }
};

} // namespace orv
