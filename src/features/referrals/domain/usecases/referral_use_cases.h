/*
 * Wraps each referral repository operation in a small use case object for the presentation layer.
 * Every call forwards its arguments to one repository method and returns the resulting task
 * through keepAlive, together with the shared repository. The call methods are not coroutines
 * themselves: the repository method is invoked before call returns, and a failure reaches the
 * caller as the repository's Result.
 */
#pragma once
#include "features/referrals/domain/repositories/referral_repository.h"

#include "core/async/repository_use_case.h"

namespace orv {

using ReferralUseCase = RepositoryUseCase<ReferralRepository>;

class CreateReferralUseCase : public ReferralUseCase {
public:
    using ReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<Referral>> call(qint64 contactId, ContactSource contactSource, QString letter, qint64 patientId,
                                       QList<qint64> sharedFileIds, QList<qint64> sharedVisitIds,
                                       ReferralUrgency urgency, QString idempotencyKey)
    {
        // Strings and lists were taken by value and are moved on, so the repository's coroutine
        // gets them without a further deep copy.
        return keepAlive(repository_,
                         repository_->createReferral(contactId, contactSource, std::move(letter), patientId,
                                                     std::move(sharedFileIds), std::move(sharedVisitIds), urgency,
                                                     std::move(idempotencyKey)));
    }
};

class GetReferralUseCase : public ReferralUseCase {
public:
    using ReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<Referral>> call(qint64 referralId)
    {
        return keepAlive(repository_, repository_->getReferral(referralId));
    }
};

class RevokeReferralUseCase : public ReferralUseCase {
public:
    using ReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<void>> call(qint64 referralId)
    {
        // Cancels and nothing more; a caller that wants the new state follows with
        // GetReferralUseCase, as the bloc does.
        return keepAlive(repository_, repository_->revokeReferral(referralId));
    }
};

class GenerateReferralLetterDraftUseCase : public ReferralUseCase {
public:
    using ReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<QString>> call(qint64 patientId, QString reason, qint64 visitId)
    {
        return keepAlive(repository_, repository_->generateLetterDraft(patientId, std::move(reason), visitId));
    }
};

class GetReferralAttachmentUrlUseCase : public ReferralUseCase {
public:
    using ReferralUseCase::RepositoryUseCase;
    QCoro::Task<Result<QString>> call(qint64 fileId, qint64 referralId)
    {
        // File id first, then referral id; both are qint64, so a swap would compile.
        return keepAlive(repository_, repository_->getAttachmentDownloadUrl(fileId, referralId));
    }
};

} // namespace orv
