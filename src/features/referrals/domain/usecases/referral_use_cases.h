#pragma once
#include "features/referrals/domain/repositories/referral_repository.h"

#include <memory>

namespace orv {

// Each use case forwards to one repository operation and keeps the
// repository alive until the answer is in.
class ReferralUseCase {
public:
    explicit ReferralUseCase(std::shared_ptr<ReferralRepository> repository) : repository_(std::move(repository)) {}

protected:
    template <typename T>
    static QCoro::Task<Result<T>> keepAlive(std::shared_ptr<ReferralRepository> repository,
                                            QCoro::Task<Result<T>> call)
    {
        auto result = co_await std::move(call);
        repository.reset();
        co_return result;
    }

    std::shared_ptr<ReferralRepository> repository_;
};

class CreateReferralUseCase : public ReferralUseCase {
public:
    using ReferralUseCase::ReferralUseCase;
    QCoro::Task<Result<Referral>> call(qint64 contactId, ContactSource contactSource, QString letter, qint64 patientId,
                                       QList<qint64> sharedFileIds, QList<qint64> sharedVisitIds,
                                       ReferralUrgency urgency)
    {
        return keepAlive(repository_,
                         repository_->createReferral(contactId, contactSource, std::move(letter), patientId,
                                                     std::move(sharedFileIds), std::move(sharedVisitIds), urgency));
    }
};

class GetReferralUseCase : public ReferralUseCase {
public:
    using ReferralUseCase::ReferralUseCase;
    QCoro::Task<Result<Referral>> call(qint64 referralId)
    {
        return keepAlive(repository_, repository_->getReferral(referralId));
    }
};

class RevokeReferralUseCase : public ReferralUseCase {
public:
    using ReferralUseCase::ReferralUseCase;
    QCoro::Task<Result<void>> call(qint64 referralId)
    {
        return keepAlive(repository_, repository_->revokeReferral(referralId));
    }
};

class GenerateReferralLetterDraftUseCase : public ReferralUseCase {
public:
    using ReferralUseCase::ReferralUseCase;
    QCoro::Task<Result<QString>> call(qint64 patientId, QString reason, qint64 visitId)
    {
        return keepAlive(repository_, repository_->generateLetterDraft(patientId, std::move(reason), visitId));
    }
};

class GetReferralAttachmentUrlUseCase : public ReferralUseCase {
public:
    using ReferralUseCase::ReferralUseCase;
    QCoro::Task<Result<QString>> call(qint64 fileId, qint64 referralId)
    {
        return keepAlive(repository_, repository_->getAttachmentDownloadUrl(fileId, referralId));
    }
};

} // namespace orv
